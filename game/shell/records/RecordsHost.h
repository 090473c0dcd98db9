#pragma once
// What the saved records ask of the running game: whether the book exists and
// what the current board does when an item is found. The game object installs
// its own host; without a game (and in tests without one) there is no book
// and no board.
class RecordsHost {
public:
    virtual ~RecordsHost() = default;
    // The game has its book of locations (the level lookups need it).
    virtual bool HasBook() const = 0;
    // A scene's items-to-win counter went down: the current board, when there
    // is one, resets its idle and zone-glow timers.
    virtual void OnItemsToWinDecremented() {}
};

// The installed host, or one that answers "no book, no board".
RecordsHost& GetRecordsHost();
// Null restores the default; the caller keeps ownership.
void SetRecordsHost(RecordsHost* host);
