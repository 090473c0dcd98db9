#pragma once
// Points and the links of the circular vertex lists used for outlines.

struct Point {
    double x = 0.0;
    double y = 0.0;
};

// A link of a circular doubly linked list; a lone node is linked to itself.
class Node {
public:
    Node() : m_next(this), m_prev(this) {}
    virtual ~Node() = default;
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    Node* m_next;
    Node* m_prev;
};

class Vertex : public Node, public Point {
public:
    explicit Vertex(const Point& p) : Point(p) {}
    Vertex* Next() const { return static_cast<Vertex*>(m_next); }
    Vertex* Prev() const { return static_cast<Vertex*>(m_prev); }
};
