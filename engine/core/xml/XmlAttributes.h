#pragma once
// The attributes of one XML element: one value per name, kept in ordinal
// order of the names. A sorted vector rather than a map: elements carry a few
// attributes each, and a parse then costs one allocation per element instead
// of one per attribute. Names are interned (XmlNames.h), so an attribute is a
// pointer and its value. Pointers to values live until the next Set on the
// same element adds a name.
#include "engine/core/WString.h"
#include "engine/core/xml/XmlNames.h"

#include <algorithm>
#include <cstddef>
#include <tuple>
#include <vector>

namespace TolvEngine {

class XmlAttribute {
public:
    XmlAttribute(const WString& name, WString value) : m_name(&name), m_value(std::move(value)) {}

    // Read as a (name, value) pair: for (const auto& [name, value] : attributes).
    template <size_t I>
    const WString& get() const {
        if constexpr (I == 0) {
            return *m_name;
        } else {
            return m_value;
        }
    }

    // Interned names are equal exactly when their pointers are.
    bool operator==(const XmlAttribute& other) const = default;

private:
    const WString* m_name;
    WString m_value;

    friend class XmlAttributes;
    friend class XmlTreeBuilder;
};

class XmlAttributes {
public:
    using value_type = XmlAttribute;
    using const_iterator = std::vector<value_type>::const_iterator;
    using iterator = const_iterator;

    const_iterator begin() const { return m_items.begin(); }
    const_iterator end() const { return m_items.end(); }
    size_t size() const { return m_items.size(); }
    bool empty() const { return m_items.empty(); }
    void clear() { m_items.clear(); }

    const WString* Find(WStringView name) const {
        const auto it = LowerBound(name);
        return it != m_items.end() && *it->m_name == name ? &it->m_value : nullptr;
    }
    // Inserts or replaces.
    void Set(const WString& name, const WString& value) {
        const auto it = LowerBound(name);
        if (it != m_items.end() && *it->m_name == name) {
            it->m_value = value;
        } else {
            m_items.emplace(it, InternXmlName(name), value);
        }
    }

    bool operator==(const XmlAttributes& other) const = default;

private:
    std::vector<value_type>::iterator LowerBound(WStringView name) {
        return std::lower_bound(m_items.begin(), m_items.end(), name,
                                [](const value_type& item, WStringView key) { return *item.m_name < key; });
    }
    std::vector<value_type>::const_iterator LowerBound(WStringView name) const {
        return const_cast<XmlAttributes*>(this)->LowerBound(name);
    }

    std::vector<value_type> m_items;

    friend class XmlTreeBuilder;
};

} // namespace TolvEngine

template <>
struct std::tuple_size<TolvEngine::XmlAttribute> : std::integral_constant<size_t, 2> {};
template <size_t I>
struct std::tuple_element<I, TolvEngine::XmlAttribute> {
    using type = const TolvEngine::WString;
};
