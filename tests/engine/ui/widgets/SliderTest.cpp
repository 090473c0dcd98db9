/*
 * Drives the horizontal and vertical sliders with a simulated pointer and checks value, knob
 * position, sounds and listener calls. A press only starts the drag. The value follows the pointer
 * in the next Step, so tests that expect movement set the mouse, press and then step. Knob travel
 * is the track length less the knob length, 200 - 20 = 180 by default, and values from 0 to 100
 * are spread over it. Take empties the shared listener's log, so each check sees only the calls
 * made since the one before.
 */
#include "tests/engine/ui/widgets/WidgetTestSupport.h"

#include "engine/ui/widgets/Panel.h"
#include "engine/ui/widgets/Slider.h"

using namespace uitest;

namespace {

class RecordingSliderListener : public SliderListener {
public:
    void OnSliderRelease(ISlider* s) override { log += "release(" + Value(s) + ") "; }
    void OnSliderChange(ISlider* s) override { log += "change(" + Value(s) + ") "; }
    // Reads the value during the callback, so the log also proves that the value was already
    // updated when the listener was told. Four significant digits turn 77.7778 into "77.78" and
    // leave 100 as "100".
    static std::string Value(ISlider* s) {
        char buffer[32];
        snprintf(buffer, sizeof buffer, "%.4g", s->GetValue());
        return buffer;
    }
    std::string Take() {
        std::string s = log;
        log.clear();
        return s;
    }
    std::string log;
};

// A 200 by 10 track at (100, 50) with a 20 by 10 knob, or its vertical twin.
class SliderTest : public WidgetTest {
protected:
    // The knob's timeline is registered before any slider is built, and the pointer is parked well
    // away from the track, which covers 100 to 300 by 50 to 60.
    SliderTest() {
        timelines.Add(u"knob", 3);
        SetMouse(900, 700);
    }
    template <class S>
    S* MakeSlider(bool vertical, float track = 200, float knobLength = 20) {
        // The parts, the position and the listener are all in place before Step, because loading
        // measures the track and the knob. It also lets a test see that loading itself reports no
        // change.
        S* slider = Make<S>(*root, u"s", u"slider");
        AddBox(*slider, u"track", 0, 0, vertical ? 10 : track, vertical ? track : 10);
        knob = AddMovie(*slider, u"_handle");
        // Ties the knob to the three-frame timeline, so that it can show the pressed look at frame
        // 2.
        knob->SetDefinitionName(u"knob");
        AddBox(*knob, u"art", 0, 0, vertical ? 10 : knobLength, vertical ? knobLength : 10);
        slider->SetPosition(100, 50);
        slider->SetListener(&listener);
        Step();
        return slider;
    }
    // Enters and presses at the global point.
    void PressAt(ISlider& s, int x, int y) {
        // The events carry no coordinates, so the pointer must be moved first. The enter comes
        // before the press because a press without the hover look reports no release.
        SetMouse(x, y);
        s.OnMouseEnter(s.GetMovieHandle());
        s.OnMouseDown(s.GetMovieHandle(), 0);
    }
    Instance_Movie* knob = nullptr;
    RecordingSliderListener listener;
};

} // namespace

TEST_F(SliderTest, LoadMeasuresTrackAndKnobAndStartsAtZero) {
    Slider* s = MakeSlider<Slider>(false);
    EXPECT_FLOAT_EQ(s->GetTrackLength(), 200);
    EXPECT_FLOAT_EQ(s->GetHandleLength(), 20);
    EXPECT_FLOAT_EQ(s->GetValue(), 0);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 0);
    EXPECT_EQ(listener.Take(), "");
    EXPECT_FALSE(s->IsEatingMouse(s->GetMovieHandle()));
}

TEST_F(SliderTest, PressOnTheTrackJumpsTheKnobUnderThePointerAtTheNextFrame) {
    Slider* s = MakeSlider<Slider>(false);
    PressAt(*s, 100 + 150, 55);
    EXPECT_TRUE(s->IsDragging());
    EXPECT_EQ(knob->GetCurrentFrame(), 2) << "the knob shows the pressed look";
    EXPECT_EQ(s->GetCurrentFrame(), 0) << "the track's frame stays";
    EXPECT_EQ(TakeSounds(), "slider:slider_click");
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 0) << "nothing moves before the frame";

    Step();
    // The pointer is 150 into the track. Less half the knob, 10, the knob's left edge goes to 140
    // of 180, which is a value of 77.78.
    EXPECT_NEAR(s->GetValue(), 140.0f * 100 / 180, 1e-4);
    EXPECT_NEAR(knob->GetLocalX(), 140, 1e-3) << "the knob's centre is under the pointer";
    EXPECT_EQ(listener.Take(), "change(77.78) ");
    Step();
    EXPECT_EQ(listener.Take(), "") << "a frame without change says nothing";
}

TEST_F(SliderTest, DragIsClampedToTheEndsAndEndsWithOneRelease) {
    Slider* s = MakeSlider<Slider>(false);
    // The pointer is 10 into the track, over the centre of a knob at rest, so the press alone
    // leaves the value at 0.
    PressAt(*s, 110, 55);
    struct Case {
        int mouseX;
        float value;
    } cases[] = {{600, 100}, {110 + 90, 50}, {-50, 0}, {100 + 10, 0}};
    // At 200 the knob's edge is at 100 - 10 = 90 of 180, which is 50. Both 600 and -50 lie past
    // the ends and are clamped. The last case leaves the value at 0, so four cases give only three
    // change entries.
    for (const Case& c : cases) {
        SetMouse(c.mouseX, 55);
        Step();
        EXPECT_FLOAT_EQ(s->GetValue(), c.value) << c.mouseX;
        EXPECT_FLOAT_EQ(knob->GetLocalX(), c.value * 180 / 100) << c.mouseX;
    }
    EXPECT_EQ(listener.Take(), "change(100) change(50) change(0) ");

    // The pointer left the slider while dragging: the release comes from outside.
    s->OnMouseUpOutside(s->GetMovieHandle(), 0);
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(listener.Take(), "release(0) ");
    EXPECT_EQ(s->GetVisualState(), kVisualNormal);
    // One click sound belongs to the press and the other to the release.
    EXPECT_EQ(TakeSounds(), "slider:slider_click slider:slider_click");
    SetMouse(250, 55);
    Step();
    EXPECT_FLOAT_EQ(s->GetValue(), 0) << "the drag has ended";

    s->OnMouseUpOutside(s->GetMovieHandle(), 0);
    EXPECT_EQ(listener.Take(), "") << "no second release";
}

TEST_F(SliderTest, ReleaseOnTheSliderReportsWhenThePressShowedPressed) {
    Slider* s = MakeSlider<Slider>(false);
    // No Step follows the press, so the value has not moved yet and the release reports 0.
    PressAt(*s, 150, 55);
    s->OnMouseUp(s->GetMovieHandle(), 0);
    EXPECT_EQ(listener.Take(), "release(0) ");
    EXPECT_EQ(s->GetVisualState(), kVisualHover);

    // A press without the hover look drags but reports no release.
    s->OnMouseLeave(s->GetMovieHandle());
    s->OnMouseDown(s->GetMovieHandle(), 0);
    EXPECT_TRUE(s->IsDragging());
    s->OnMouseUp(s->GetMovieHandle(), 0);
    EXPECT_FALSE(s->IsDragging());
    EXPECT_EQ(listener.Take(), "");
}

TEST_F(SliderTest, SetValueAcceptsOnlyZeroToHundredAndReportsOnlyChanges) {
    Slider* s = MakeSlider<Slider>(false);
    // Values out of range are refused, not clamped: 101 leaves the slider at 0 instead of taking
    // it to 100.
    for (float bad : {-1.0f, 101.0f}) {
        s->SetValue(bad);
        EXPECT_FLOAT_EQ(s->GetValue(), 0) << bad;
        EXPECT_FLOAT_EQ(knob->GetLocalX(), 0) << bad;
    }
    EXPECT_EQ(listener.Take(), "");
    s->SetValue(50);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 90);
    // Shifts the knob by hand. Setting the same value puts it back at 90 but reports nothing, as
    // the value did not change.
    knob->SetLocalX(3);
    s->SetValue(50);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 90) << "the knob is placed again";
    s->SetValue(100);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 180);
    EXPECT_EQ(listener.Take(), "change(50) change(100) ");
}

TEST_F(SliderTest, VerticalSliderWorksAlongYAndGrowsDownward) {
    VSlider* s = MakeSlider<VSlider>(true);
    EXPECT_FLOAT_EQ(s->GetTrackLength(), 200);
    EXPECT_FLOAT_EQ(s->GetHandleLength(), 20);
    // 100 down the track less half the knob is 90 of 180, so the value is 50. The x of 105 only
    // keeps the pointer within the narrow track.
    PressAt(*s, 105, 50 + 100);
    Step();
    EXPECT_FLOAT_EQ(s->GetValue(), 50);
    EXPECT_FLOAT_EQ(knob->GetLocalY(), 90);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 0);
    s->SetValue(25);
    EXPECT_FLOAT_EQ(knob->GetLocalY(), 45);
}

TEST_F(SliderTest, TrackNoLongerThanItsKnobKeepsItsValue) {
    // Track and knob are both 20 long, so the travel is 0 and a pointer position cannot be turned
    // into a value.
    Slider* s = MakeSlider<Slider>(false, 20, 20);
    PressAt(*s, 130, 55);
    Step();
    EXPECT_FLOAT_EQ(s->GetValue(), 0);
    EXPECT_FLOAT_EQ(knob->GetLocalX(), 0);
    EXPECT_EQ(listener.Take(), "");
}

TEST_F(SliderTest, ContainerListensToSlidersThatJoinWithoutListener) {
    auto* panel = Make<Panel>(*root, u"panel");
    // Made directly instead of with MakeSlider, which would set a listener and so keep the panel
    // from becoming one.
    Slider* s = Make<Slider>(*panel, u"s");
    Step();
    EXPECT_EQ(s->GetListener(), panel);
}
