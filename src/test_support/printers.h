#pragma once

#include <QColor>
#include <ostream>

// How a failed assertion prints Qt's values, read by gtest through argument-dependent lookup, so in the
// namespace of the type. Every test's sources include this first (test_support's compile options), so no
// test prints a colour as its bytes, and no two tests print it differently.

// "#2e5ea8", its alpha after it when not opaque ("#2e5ea8 alpha 128"), and a spec other than RGB named, since
// two colours of one RGB but different specs compare unequal.
void PrintTo(const QColor& color, std::ostream* out);
