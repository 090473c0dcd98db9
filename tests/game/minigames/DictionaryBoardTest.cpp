/*
 * Checks how a dictionary board tells whether dictionaries remain, using the counts in the store
 * it is pointed at, and that it owns the name effects queued on it.
 */
#include "game/minigames/dictionary/DictionaryBoard.h"
#include "game/scenes/rules/DictionaryBoardDataStore.h"
#include "tests/game/minigames/MinigameTestSupport.h"

namespace mgtest {
namespace {

TEST(DictionaryBoard, HasDictionariesToFindWhileSomeAreLeft) {
    DictionaryBoard board;
    EXPECT_FALSE(board.HasDictionariesToFind()) << "no store yet";
    DictionaryBoardDataStore store;
    board.SetDataStore(&store);
    const struct {
        int32_t toFind, found;
        bool left;
    } cases[] = {{3, 3, false}, {3, 2, true}, {0, 0, false}, {2, 5, false}};
    // Finding more than asked, as in {2, 5}, also answers false: the difference of -3 must not be
    // taken for something left.
    for (const auto& c : cases) {
        store.m_DictionariesToFind = c.toFind, store.m_DictionariesFound = c.found;
        EXPECT_EQ(board.HasDictionariesToFind(), c.left) << c.toFind << " " << c.found;
    }
}

// Deleting the board with reveals queued frees them (checked by ASan).
TEST(DictionaryBoard, ABoardDeletedWithQueuedNameEffectsFreesThem) {
    auto board = std::make_unique<DictionaryBoard>();
    // The raw pointer passes to the board, so the test must not delete it.
    board->QueueNameEffect(new DictionaryBoard::NameEffect{});
    board->QueueNameEffect(new DictionaryBoard::NameEffect{});
    EXPECT_EQ(board->GetPendingNameEffects(), 2u);
    board.reset();
}

} // namespace
} // namespace mgtest
