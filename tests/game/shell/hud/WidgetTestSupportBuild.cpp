// The widget tests' scene tree, built into this test program too: the book's
// panels and the balloons are tested on the same tree as the widgets.
#include "tests/engine/ui/widgets/WidgetTestSupport.cpp"
