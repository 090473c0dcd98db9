#pragma once
// The widget tests' scene tree together with a profile store whose current
// profile holds the game's three records, and a records host that answers
// "the book exists": for the book's panels and the tutorial balloons.
#include "game/shell/locations/Locations.h"
#include "game/shell/locations/ProfileRecords.h"
#include "tests/engine/ui/widgets/WidgetTestSupport.h"
#include "tests/game/shell/records/RecordsTestSupport.h"

namespace shelltest {

class ShellUiTest : public uitest::WidgetTest {
protected:
    ShellUiTest() {
        auto* locations = new Locations();
        SetProfileRecord(*Profile(), kProfileLocationsIndex, locations);
        this->locations = locations;
    }
    IProfile* Profile() { return records.store->GetCurrentProfile(); }

    recordstest::ProfileStore records;
    recordstest::BookHost book;
    ProfileInfo* info = records.info;
    Levels* levels = records.levels;
    Locations* locations = nullptr;
};

} // namespace shelltest
