#pragma once
// An intrusive circular doubly linked list item. A detached item links to
// itself; a list head is a plain item that belongs to no object.

namespace TolvEngine {

template <class T>
class TListItem {
public:
    TListItem() = default;
    ~TListItem() { Unlink(); }
    TListItem(const TListItem&) = delete;
    TListItem& operator=(const TListItem&) = delete;

    // Links this item in front of `where` (the end of the list when `where` is its head).
    void LinkBefore(TListItem* where) {
        Unlink();
        m_next = where;
        m_prev = where->m_prev;
        m_prev->m_next = this;
        where->m_prev = this;
    }
    void Unlink() {
        m_prev->m_next = m_next;
        m_next->m_prev = m_prev;
        m_next = m_prev = this;
    }
    bool IsLinked() const { return m_next != this; }
    TListItem* Next() const { return m_next; }
    TListItem* Prev() const { return m_prev; }
    // Only for items that are part of a T (not for heads).
    T* Object() { return static_cast<T*>(this); }

    // Calls f(T&) for every item after this head, in order; f may unlink the item it gets.
    template <class F>
    void ForEach(F&& f) {
        for (TListItem* i = m_next; i != this;) {
            TListItem* next = i->m_next;
            f(*i->Object());
            i = next;
        }
    }

private:
    TListItem* m_next = this;
    TListItem* m_prev = this;
};

} // namespace TolvEngine
