// Test-only program: opens the profile store in the data home it is given
// (XDG_DATA_HOME) and saves changing profiles in a loop until it is killed.
// The store's kill test checks that every kill leaves a readable file.
// Argument: the run's number, which every name it saves carries. It writes
// one line to standard output once its first save is complete.
#include "engine/core/files/StorageRoot.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/store/StorageKey.h"

#include <cstdio>

using namespace TolvEngine;

int main(int argc, char** argv) {
    const WString run = Utf8ToWide(argc > 1 ? argv[1] : "0");
    const WString name = u"Kill Test";
    SetStorageKeyName(name);
    StorageRoot storage(name);
    IProfileMgr store(u"zpk6.save", 0, 125, &storage);
    if (!store.GetCurrentProfile()) store.CreateProfile(u"Player");
    for (unsigned i = 0;; ++i) {
        // Names of changing length, so that the files differ in size as well.
        IProfile* profile = store.GetCurrentProfile();
        profile->m_Name = u"Player" + run + u"-" + WString(i % 97, u'x');
        profile->m_MusicVolume = double(i % 1000) / 1000.0;
        if (store.GetProfiles().size() < 2 + i % 5)
            store.GetProfiles().push_back(std::make_unique<IProfile>(FormatW(u"Extra %u", i)));
        else if (i % 7 == 0)
            store.GetProfiles().pop_back();
        store.Save();
        if (i == 0) {
            std::puts("saved");
            std::fflush(stdout);
        }
    }
}
