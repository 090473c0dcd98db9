// Inventory cells and item views: placing items, the stack and its counter,
// picking an item up, carrying it, putting it back, dropping it on another
// cell, and the draggable movie underneath.
#include "tests/game/scenes/board/BoardTestSupport.h"

#include "engine/core/classes/RInstanceClass.h"
#include "engine/scene/definitions/Definition_Base.h"
#include "game/scenes/board/BoardHelpers.h"
#include "game/scenes/inventory/DraggableMovie.h"
#include "game/scenes/inventory/IInventoryItem.h"
#include "game/scenes/inventory/ItemCell.h"
#include "game/scenes/inventory/ItemView.h"

using namespace boardtest;

namespace {

// A movie 200 by 100 in size, whatever makes it.
class WideArea : public Instance_Movie {
    TOLV_DECLARE_RCLASS(WideArea)
public:
    void ComputeLocalBounds(Point2 c[4]) override {
        c[0] = {0, 0};
        c[1] = {0, 100};
        c[2] = {200, 0};
        c[3] = {200, 100};
    }
};
TOLV_IMPLEMENT_RINSTANCECLASS(WideArea, "WideArea", Instance_Movie, &CreateNew<WideArea>, nullptr, nullptr)

class ItemStandIn : public IInventoryItem {
public:
    explicit ItemStandIn(const char16_t* id, bool takes = false) : id(id), takes(takes) {}
    WString GetViewName() const override { return u"key"; }
    WString GetItemId() const override { return id; }
    void SetCell(ItemCell* c) override { cell = c; }
    // Records the offer even when it is refused, so a test can tell a refusal from an item that
    // was not asked.
    bool TakeItem(IInventoryItem* held) override {
        taken = held;
        return takes;
    }
    WString id;
    bool takes;
    ItemCell* cell = nullptr;
    IInventoryItem* taken = nullptr;
};

// Forwarded events, by name.
class Recorder : public IInstanceEventHandler {
public:
    void OnMouseDown(InstanceHandle, int32_t b) override { log += "down" + std::to_string(b) + " "; }
    void OnMouseUp(InstanceHandle, int32_t b) override { log += "up" + std::to_string(b) + " "; }
    void OnMouseEnter(InstanceHandle) override { log += "enter "; }
    // Updates arrive by frame, so they are counted apart and the log stays exact enough to compare
    // as one string.
    void OnUpdate(InstanceHandle) override { ++updates; }
    std::string log;
    int updates = 0;
};

const char* kInventorySounds = R"(<Audio>
    <ClassDef name="Music"/>
    <ClassDef name="Effects"/>
    <Sound name="Main_Theme" source="Audio\long.wav" class="Music"/>
    <Sound name="album_music" source="Audio\long2.wav" class="Music"/>
    <Sound name="ui_60_wrong_action_puzzles" source="Audio\wrong.wav" class="Effects"/>
    <Sound name="ui_26_item_sets_on_place" source="Audio\sets.wav" class="Effects"/>
</Audio>)";

// Fixture with a running board, which keeps track of the carried item, and an owner movie for
// cells and views. Tests call the mouse handlers directly, so a click on a stack is played as
// separate calls to the view and its cell.
class InventoryTest : public BoardTest {
protected:
    InventoryTest() {
        sounds = kInventorySounds;
        for (const char16_t* file : {u"Audio\\wrong.wav", u"Audio\\sets.wav"}) m_files[file] = audiotest::SineWav(5.0);
    }
    void SetUp() override {
        BoardTest::SetUp();
        XmlNode file;
        ASSERT_TRUE(file.Parse(R"(<lib>
            <Definition type="movie" name="cell_look" length="6" fps="60"/>
            <Definition type="movie" name="counter" length="10" fps="60"/>
            <Definition type="movie" name="inventory_slot_increase" length="1" fps="60"/>
            <Definition type="movie" name="key" length="1" fps="60"/>
        </lib>)",
                               false));
        ASSERT_TRUE(library.LoadLibraryFile(file));
        // The hit area gives the view its size: 200 by 100 around the view's origin.
        if (Definition_Base* d = library.Find(u"inventory_slot_increase", 0))
            d->GetNuggets().SetInstanceClass(RInstanceClass::Cast(WideArea::GetStaticClass()));
        // The scene is put in progress before the board starts, and the board must be playing two
        // steps later, since carried items are held by it.
        hall->m_Status = kSceneInProgress;
        board = StartBoard(hall);
        ASSERT_NE(board, nullptr);
        Step(2);
        ASSERT_EQ(board->GetState(), kBoardPlaying);
        owner = root->CreateEmptyInstance(u"central").GetMovie<Instance_Movie>();
        ASSERT_NE(owner, nullptr);
        owner->CreateEmptyInstance(u"list");
    }
    ItemCell* MakeCell(const char16_t* name, float x, float y) {
        auto* cell = ::CreateInstanceOfClass(owner, u"cell_look", name, u"ItemCell").GetMovie<ItemCell>();
        if (!cell) return nullptr;
        Instance_Base* child = nullptr;
        cell->CreateChildInstance(WString(), u"art", true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
        // The picture gives the cell its size of 104 by 102. Placed items are scaled and centred
        // by that size, so it is added before any item.
        if (auto* art = dynamic_cast<TestPicture*>(child)) art->SetPixels(104, 102, Pixels(104, 102));
        cell->CreateInstance(u"counter", u"items_num");
        cell->SetPosition(x, y);
        cell->SetOwner(owner);
        Step();
        return cell;
    }
    static int Counter(ItemCell& cell) { return cell.GetCounterValue(); }
    static void Press(ItemView& view, int button = 0) {
        static_cast<DraggableMovie&>(view).OnMouseDown(view.GetHandle(), button);
    }

    Board* board = nullptr;
    Instance_Movie* owner = nullptr;
};

TEST_F(InventoryTest, CellsAndViewsAreRunTimeClasses) {
    for (const char* name : {"ItemCell", "ItemView"}) {
        RClass* c = RClass::FindClass(name);
        ASSERT_NE(c, nullptr) << name;
        EXPECT_TRUE(c->IsDerivedFrom(Panel::GetStaticClass())) << name;
    }
}

TEST_F(InventoryTest, PlacedItemsStackUnderOneCounter) {
    ItemCell* cell = MakeCell(u"cell_1", 10, 20);
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->GetState(), kCellNormal);
    ItemStandIn first(u"k1"), second(u"k2");
    cell->PlaceItem(&first);
    ItemView* view = cell->GetFirstView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->GetName(), u"key_k1");
    EXPECT_EQ(view->GetParent(), owner->GetChildByName(u"list").GetMovie<Instance_Movie>());
    EXPECT_EQ(first.cell, cell);
    EXPECT_EQ(Counter(*cell), 1);
    // A 200 by 100 view in a 104 by 102 cell: half size, its hit area centred.
    EXPECT_TRUE(view->GetChildByName(u"bounds").IsValid()) << "a hit area is added";
    // The offset is minus half of 200 by 100, which puts the view's origin at its middle. The
    // cell's middle is (10 + 104 / 2, 20 + 102 / 2) = (62, 71), so at half scale the view reaches
    // from 62 - 50 = 12 to 112 across and starts at 71 - 25 = 46 down.
    EXPECT_EQ(view->GetOffsetX(), -100.0f);
    EXPECT_EQ(view->GetOffsetY(), -50.0f);
    EXPECT_FLOAT_EQ(view->ScaleX(), 0.5f);
    EXPECT_EQ(view->GetLocalX(), 62.0f);
    EXPECT_EQ(view->GetLocalY(), 71.0f);
    float l = 0, t = 0, r = 0, b = 0;
    view->GetBounds(l, t, r, b, true);
    EXPECT_EQ(l, 12.0f);
    EXPECT_EQ(r, 112.0f);
    EXPECT_EQ(t, 46.0f);
    EXPECT_TRUE(view->GetOutline().empty()) << "no picture, no outline";
    // A 40 by 40 picture at (10, 10), opaque in its middle 20 by 20.
    Instance_Base* child = nullptr;
    view->CreateChildInstance(WString(), u"pic", true, RInstanceClass::Cast(TestPicture::GetStaticClass()), &child);
    auto* picture = dynamic_cast<TestPicture*>(child);
    ASSERT_NE(picture, nullptr);
    // Opaque pixels 10 to 29 of a picture placed at 10 lie at 20 to 39 in the view, the limits
    // checked below.
    picture->SetPixels(40, 40, Pixels(40, 40, 10, 10, 29, 29));
    picture->SetPosition(10, 10);
    view->RebuildOutline();
    ASSERT_EQ(view->GetOutline().size(), size_t(ItemView::kOutlineRays));
    for (const auto& p : view->GetOutline()) {
        EXPECT_GE(p.x, 20.0);
        EXPECT_LE(p.x, 39.0);
        EXPECT_GE(p.y, 20.0);
        EXPECT_LE(p.y, 39.0);
    }
    std::vector<ItemView::Point> world;
    view->GetWorldOutline(world);
    ASSERT_EQ(world.size(), view->GetOutline().size());
    // A point at x in the view lies at 62 + 0.5 * (x - 100) = 0.5 * x + 12 in the view's parent,
    // since the origin offset is scaled too.
    EXPECT_DOUBLE_EQ(world[0].x, 0.5 * view->GetOutline()[0].x + 12.0 + 100.0);
    // White but with zero alpha: what counts as opaque goes by alpha and not by colour.
    picture->SetPixels(40, 40, std::vector<uint32_t>(1600, 0x00FFFFFFu));
    view->RebuildOutline();
    EXPECT_TRUE(view->GetOutline().empty()) << "a clear picture adds no points";

    cell->PlaceItem(&second);
    ItemView* top = cell->GetFirstView();
    // The stack is last in, first out: the newest item becomes the first, and just its view can be
    // seen and dragged.
    EXPECT_EQ(cell->GetFirstItem(), &second);
    EXPECT_EQ(Counter(*cell), 2);
    EXPECT_TRUE(top->IsVisible());
    EXPECT_FALSE(view->IsVisible()) << "only the first of two shows";
    EXPECT_FALSE(view->IsDragEnabled());
    EXPECT_TRUE(top->IsDragEnabled());
    EXPECT_TRUE(view->IsBehind(top->GetHandle())) << "the new view is drawn in front";

    // Emptying the cell.
    const InstanceHandle topHandle = top->GetHandle();
    cell->PopItem();
    Step();
    EXPECT_FALSE(topHandle.IsValid());
    EXPECT_EQ(second.cell, nullptr);
    EXPECT_EQ(cell->GetFirstView(), view);
    EXPECT_TRUE(view->IsDragEnabled());
    EXPECT_EQ(Counter(*cell), 1);
    cell->PopItem();
    EXPECT_EQ(cell->GetItemCount(), 0u);
    EXPECT_EQ(Counter(*cell), 0);
    EXPECT_EQ(cell->GetState(), kCellNormal);
    cell->PopItem();
    EXPECT_EQ(cell->GetItemCount(), 0u) << "popping an empty cell does nothing";

    cell->SetUsable(false);
    cell->PlaceItem(&first);
    // An emptied cell falls back to normal when usable and to closed when not, so the closing
    // outlasts an item that was in it.
    cell->PopItem();
    Step();
    EXPECT_EQ(cell->GetState(), kCellClosed) << "a cell closed by the inventory size";
    EXPECT_FALSE(cell->IsActive());
}

TEST_F(InventoryTest, PickUpCarryAndPutBack) {
    ItemCell* cell = MakeCell(u"cell_1", 10, 20);
    ASSERT_NE(cell, nullptr);
    ItemStandIn first(u"k1"), second(u"k2");
    cell->PlaceItem(&first);
    cell->PlaceItem(&second);
    ItemView* view = cell->GetFirstView();
    std::vector<InstanceHandle> views;
    owner->GetChildByName(u"list").GetMovie<Instance_Movie>()->GetChildren(views, true);
    ASSERT_EQ(views.size(), 2u);
    Instance_Base* under = views[0].GetMovie<Instance_Base>() == view ? views[1].GetMovie<Instance_Base>()
                                                                      : views[0].GetMovie<Instance_Base>();
    EXPECT_FALSE(under->IsVisible());

    SetMouse(60, 70);
    Press(*view);
    EXPECT_EQ(board->GetCarriedItem(), view);
    EXPECT_TRUE(view->IsDragging());
    // A press on a view also lands on the cell below. The flag makes the cell ignore that one
    // click, which would otherwise count as putting the item back at once.
    EXPECT_TRUE(cell->IsSkippingNextClick());
    EXPECT_EQ(Counter(*cell), 1) << "the counter shows one less while carried";
    EXPECT_TRUE(under->IsVisible()) << "the next item of the stack shows through";

    // The same press reaches the cell, which ignores it.
    cell->OnMouseDown(cell->GetHandle(), 0);
    EXPECT_FALSE(cell->IsPressed());
    EXPECT_FALSE(cell->IsSkippingNextClick());

    // The view follows the cursor, its centre on it; a release does not drop it.
    SetMouse(400, 300);
    Step();
    float left = 0, top = 0, right = 0, bottom = 0;
    view->GetBounds(left, top, right, bottom, true);
    EXPECT_NEAR((left + right) / 2, 400.0f, 1.5f);
    EXPECT_NEAR((top + bottom) / 2, 300.0f, 1.5f);
    // Carrying goes by click and click: the button is released while the item stays on the cursor,
    // and the next press on a cell ends it.
    static_cast<DraggableMovie&>(*view).OnMouseUp(view->GetHandle(), 0);
    EXPECT_TRUE(view->IsDragging());
    EXPECT_EQ(board->GetCarriedItem(), view);

    // A press on its own cell puts it back.
    cell->OnMouseDown(cell->GetHandle(), 0);
    EXPECT_EQ(cell->GetState(), kCellPressed);
    EXPECT_EQ(board->GetCarriedItem(), nullptr);
    EXPECT_FALSE(view->IsDragging());
    EXPECT_EQ(view->GetLocalX(), 62.0f);
    EXPECT_EQ(view->GetLocalY(), 71.0f);
    EXPECT_EQ(Counter(*cell), 2);
    cell->OnMouseUp(cell->GetHandle(), 0);
    EXPECT_EQ(cell->GetState(), kCellNormal);
}

TEST_F(InventoryTest, DroppingOnOtherCells) {
    ItemCell* full = MakeCell(u"cell_1", 10, 20);
    ItemCell* empty = MakeCell(u"cell_2", 120, 20);
    ItemCell* other = MakeCell(u"cell_3", 230, 20);
    ASSERT_TRUE(full && empty && other);
    ItemStandIn key(u"k1"), lock(u"lock", true), box(u"box", false);
    full->PlaceItem(&key);
    other->PlaceItem(&lock);
    ItemView* view = full->GetFirstView();

    struct Case {
        ItemCell* target;
        const char16_t* sound;
        bool back;
    };
    // The order matters. The empty cell refuses the item and sends the view back, ready for a
    // second press, while the lock accepts it and the view is not returned to its cell.
    for (const Case& c : {Case{empty, u"ui_60_wrong_action_puzzles", true}, Case{other, u"ui_26_item_sets_on_place", false}}) {
        SetMouse(60, 70);
        // The press of the round before went to the view alone, so the cell still holds its skip
        // flag. It is cleared by hand.
        full->SetSkipNextClick(false);
        Press(*view);
        ASSERT_EQ(board->GetCarriedItem(), view);
        SetMouse(300, 300);
        Step();
        c.target->OnMouseDown(c.target->GetHandle(), 0);
        c.target->OnMouseUp(c.target->GetHandle(), 0);
        EXPECT_EQ(board->GetCarriedItem(), nullptr) << WideToUtf8(c.sound);
        EXPECT_TRUE(m_audio->IsSoundPlaying(c.sound)) << WideToUtf8(c.sound);
        EXPECT_EQ(!view->IsDragging(), c.back);
        if (c.back) {
            EXPECT_EQ(Counter(*full), 1);
        }
        // Stopped so that a later check cannot be met by a sound left over from this round.
        Silence(c.sound);
    }
    EXPECT_EQ(lock.taken, &key) << "the cell's first item was offered the carried one";

    // A refused combination sends the carried view back.
    other->PopItem();
    other->PlaceItem(&box);
    ItemCell* third = MakeCell(u"cell_4", 340, 20);
    ItemStandIn pin(u"pin");
    third->PlaceItem(&pin);
    ItemView* pinView = third->GetFirstView();
    SetMouse(390, 70);
    Press(*pinView);
    other->OnMouseDown(other->GetHandle(), 0);
    other->OnMouseUp(other->GetHandle(), 0);
    EXPECT_EQ(box.taken, &pin);
    EXPECT_FALSE(pinView->IsDragging());
    // An item that refuses and an empty cell are answered alike: the same sound, and the view goes
    // back.
    EXPECT_TRUE(m_audio->IsSoundPlaying(u"ui_60_wrong_action_puzzles"));
}

TEST_F(InventoryTest, HoverLooksOnlyOnActiveCells) {
    ItemCell* cell = MakeCell(u"cell_1", 10, 20);
    ASSERT_NE(cell, nullptr);
    cell->OnMouseEnter(cell->GetHandle());
    EXPECT_EQ(cell->GetState(), kCellHover);
    // The state number is also the frame number of the cell's look, so changing the order of the
    // states changes what is drawn.
    EXPECT_EQ(cell->GetCurrentFrame(), kCellHover);
    cell->OnMouseLeave(cell->GetHandle());
    EXPECT_EQ(cell->GetState(), kCellNormal);
    cell->SetState(kCellClosed);
    cell->OnMouseEnter(cell->GetHandle());
    EXPECT_EQ(cell->GetState(), kCellClosed);
}

TEST_F(InventoryTest, ADraggableMovieDragsAndPassesEventsOn) {
    auto* movie = root->CreateEmptyInstance(u"thing").GetMovie<Instance_Movie>();
    ASSERT_NE(movie, nullptr);
    movie->SetPosition(100, 100);
    Recorder recorder;
    movie->SetEventHandler(&recorder);
    DraggableMovie drag;
    // Attaching takes over the movie's handler slot and keeps the former handler as listener, so
    // the recorder has to be set first.
    drag.Attach(movie->GetHandle());
    EXPECT_EQ(movie->GetEventHandler(), &drag);
    EXPECT_EQ(drag.GetListener(), &recorder);
    drag.SetDragEnabled(true);
    drag.SetEndOnButtonUp(true);

    drag.OnMouseEnter(movie->GetHandle());
    // Button 1 starts no drag, and the press is not passed on either.
    drag.OnMouseDown(movie->GetHandle(), 1);
    EXPECT_FALSE(drag.IsDragging());
    SetMouse(110, 105);
    drag.OnMouseDown(movie->GetHandle(), 0);
    EXPECT_TRUE(drag.IsDragging());
    // The movie at (100, 100) is grabbed at (110, 105), which is (10, 5) into it. With the cursor
    // at (150, 125) it belongs at (140, 120).
    SetMouse(150, 125);
    Step();
    EXPECT_EQ(movie->GetLocalX(), 140.0f) << "the grab point stays under the cursor";
    EXPECT_EQ(movie->GetLocalY(), 120.0f);
    EXPECT_GT(recorder.updates, 0);
    drag.OnMouseUp(movie->GetHandle(), 0);
    EXPECT_FALSE(drag.IsDragging());
    // Ending the drag makes the drop point the new rest position. ResetPosition brings back the
    // place from before the drag and the rest position with it.
    EXPECT_EQ(drag.GetRestX(), 140.0f);
    EXPECT_EQ(recorder.log, "enter up0 ") << "presses are passed on only when asked";
    drag.ResetPosition();
    EXPECT_EQ(movie->GetLocalX(), 100.0f);
    EXPECT_EQ(drag.GetRestX(), 100.0f);
    // The drag and the recorder are locals, so the movie must let go of its handler before they
    // are destroyed.
    movie->SetEventHandler(nullptr);
}

} // namespace
