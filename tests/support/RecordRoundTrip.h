#pragma once
// Round trips of saved records, driven by a table of the record's members in
// their saved order. Each row names the element the member is written to and
// checks the member itself after a load, so a member the writer drops or the
// reader skips fails on its own row, even when writer and reader agree.
#include "engine/core/WString.h"
#include "engine/core/xml/SerialXMLClass.h"
#include "engine/core/xml/XmlNode.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tolvtest {

template <class Record>
struct SavedMember {
    std::string element;
    // Checks one member of `read` against `written`; `fresh` is a record as
    // made before any value was set, so the check can also see that the
    // fixture gave the member a value of its own.
    std::function<void(const Record& written, const Record& read, const Record& fresh)> check;
};

// The names of an element's direct children, in document order.
inline std::vector<std::string> ChildNames(const TolvEngine::XmlNode& node) {
    std::vector<std::string> names;
    for (const TolvEngine::XmlNode* child : node.GetChildren()) {
        names.push_back(TolvEngine::WideToUtf8(child->GetName()));
    }
    return names;
}

template <class Record>
std::vector<std::string> ElementNames(const std::vector<SavedMember<Record>>& table) {
    std::vector<std::string> names;
    for (const SavedMember<Record>& row : table) {
        names.push_back(row.element);
    }
    return names;
}

// Writes `written`, checks the element list against the table, reads it into
// `read` and runs every row.
template <class Record>
void ExpectRoundTrip(const Record& written, Record& read, const Record& fresh,
                     const std::vector<SavedMember<Record>>& table, const char* what) {
    SCOPED_TRACE(what);
    TolvEngine::XmlNode node(u"Record");
    ASSERT_TRUE(written.SaveXML(&node));
    EXPECT_EQ(ChildNames(node), ElementNames(table));
    ASSERT_TRUE(read.LoadXML(&node));
    for (const SavedMember<Record>& row : table) {
        SCOPED_TRACE(row.element);
        row.check(written, read, fresh);
    }
}

template <class Record>
void ExpectRoundTrip(const Record& written, const std::vector<SavedMember<Record>>& table, const char* what) {
    Record read;
    const Record fresh;
    ExpectRoundTrip(written, read, fresh, table, what);
}

} // namespace tolvtest

// A row for a member compared with ==, which must differ from a fresh record.
#define TOLV_SAVED_MEMBER(Record, member)                                                                    \
    ::tolvtest::SavedMember<Record> {                                                                        \
        #member, [](const Record& written, const Record& read, const Record& fresh) {                        \
            EXPECT_NE(written.member, fresh.member) << "the fixture leaves " #member " at its default";       \
            EXPECT_EQ(read.member, written.member);                                                          \
        }                                                                                                    \
    }
