#pragma once
// The attributes of one XML element: one value per name, kept in ordinal
// order of the names. A sorted vector rather than a map: elements carry a few
// attributes each, and a parse then costs one allocation per element instead
// of one per attribute. Pointers to values live until the next Set on the
// same element adds a name.
#include "engine/core/WString.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace TolvEngine {

class XmlAttributes {
public:
    using value_type = std::pair<WString, WString>;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }

    const WString* Find(WStringView name) const {
        const auto it = LowerBound(name);
        return it != m_items.end() && it->first == name ? &it->second : nullptr;
    }
    // Inserts or replaces.
    void Set(const WString& name, const WString& value) {
        const auto it = LowerBound(name);
        if (it != m_items.end() && it->first == name) {
            it->second = value;
        } else {
            m_items.emplace(it, name, value);
        }
    }

    bool operator==(const XmlAttributes& other) const = default;

private:
    std::vector<value_type>::iterator LowerBound(WStringView name) {
        return std::lower_bound(m_items.begin(), m_items.end(), name,
                                [](const value_type& item, WStringView key) { return item.first < key; });
    }
    std::vector<value_type>::const_iterator LowerBound(WStringView name) const {
        return const_cast<XmlAttributes*>(this)->LowerBound(name);
    }

    std::vector<value_type> m_items;

    friend class XmlTreeBuilder;
};

} // namespace TolvEngine
