#pragma once
// Lists of whole numbers in the mini-games' data stores: an element named
// after the member holding one child per entry, named member + index, each
// with "value" and "type". Reading takes every child of the member's element
// (found ignoring case) in document order, up to a cap.
#include "engine/core/xml/SerialXMLClass.h"

#include <cstdint>
#include <vector>

// Entries read back into one saved list of numbers.
constexpr size_t kMaxSavedNumbers = 4096;

void WriteIntList(const std::vector<int32_t>& list, const TolvEngine::WString& name, TolvEngine::XmlNode* parent);
void WriteUIntList(const std::vector<uint32_t>& list, const TolvEngine::WString& name, TolvEngine::XmlNode* parent);
// Appends to the list; an entry without "value" reads as 0.
void ReadIntList(std::vector<int32_t>& list, const TolvEngine::WString& name, const TolvEngine::XmlNode* parent);
void ReadUIntList(std::vector<uint32_t>& list, const TolvEngine::WString& name, const TolvEngine::XmlNode* parent);
