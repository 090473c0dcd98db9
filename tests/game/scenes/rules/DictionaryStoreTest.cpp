// The dictionary scene's saved record: made by class name, written and read back.
#include "game/scenes/rules/DictionaryBoardDataStore.h"

#include "engine/core/classes/RClass.h"
#include "engine/core/xml/XmlNode.h"

#include <gtest/gtest.h>

#include <memory>

using namespace TolvEngine;

namespace {

TEST(DictionaryStoreTest, MadeByNameAndKeptAcrossASave) {
    RClass* c = RClass::FindClass("DictionaryBoardDataStore");
    ASSERT_NE(c, nullptr);
    std::unique_ptr<RObject> made(c->CreateObject());
    auto* store = dynamic_cast<DictionaryBoardDataStore*>(made.get());
    ASSERT_NE(store, nullptr);
    store->m_DictionariesFound = 2;
    store->m_DictionariesToFind = 3;
    XmlNode node;
    ASSERT_TRUE(store->SaveXML(&node));
    DictionaryBoardDataStore back;
    ASSERT_TRUE(back.LoadXML(&node));
    EXPECT_EQ(back.m_DictionariesFound, 2);
    EXPECT_EQ(back.m_DictionariesToFind, 3);

    // Missing members keep their values.
    XmlNode empty;
    back.LoadXML(&empty);
    EXPECT_EQ(back.m_DictionariesToFind, 3);
}

} // namespace
