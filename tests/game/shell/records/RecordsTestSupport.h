#pragma once
// A profile store in a temporary data home with one current profile holding
// the game's three records, for tests of the lookups through the store.
#include "engine/core/profiles/IProfileHost.h"
#include "engine/core/profiles/IProfileMgr.h"
#include "engine/core/xml/XmlNode.h"
#include "game/shell/records/Levels.h"
#include "game/shell/records/ProfileInfo.h"
#include "game/shell/records/RecordsHost.h"
#include "tests/engine/core/store/UserDataHome.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace recordstest {

class QuietHost final : public TolvEngine::IProfileHost {
public:
    bool IsFullScreen() const override { return false; }
    bool IsWidescreen() const override { return true; }
    void SetFullScreen(bool) override {}
    void SetClassVolume(const TolvEngine::WString&, float) override {}
};

// Answers "the book exists" and counts the board calls.
class BookHost final : public RecordsHost {
public:
    BookHost() { SetRecordsHost(this); }
    ~BookHost() override { SetRecordsHost(nullptr); }
    bool HasBook() const override { return hasBook; }
    void OnItemsToWinDecremented() override { ++decrements; }
    bool hasBook = true;
    int decrements = 0;
};

struct ProfileStore {
    ProfileStore() {
        store = std::make_unique<TolvEngine::IProfileMgr>(u"zpk6.save", 0, 125, &user.storage, &host);
        IProfile* profile = store->CreateProfile(u"Player");
        profile->m_ProfileInfos.emplace_back(nullptr); // the locations are not needed here
        profile->m_ProfileInfos.emplace_back(info = new ProfileInfo());
        profile->m_ProfileInfos.emplace_back(levels = new Levels());
    }
    storetest::UserDataHome user{u"Records Test"};
    QuietHost host;
    std::unique_ptr<TolvEngine::IProfileMgr> store;
    ProfileInfo* info = nullptr;
    Levels* levels = nullptr;
};

inline std::unique_ptr<TolvEngine::XmlNode> ParseXml(const char* text) {
    auto node = std::make_unique<TolvEngine::XmlNode>();
    EXPECT_TRUE(node->Parse(text, false)) << text;
    return node;
}

// The record written into a fresh element, as text.
inline TolvEngine::WString Saved(const TolvEngine::SerialXMLClass& record) {
    TolvEngine::XmlNode node(u"Record");
    record.SaveXML(&node);
    return node.ToString();
}

} // namespace recordstest
