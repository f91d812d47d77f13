#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "framework/globals.h"
#include "ui_kit/design_tokens.h"
#include "ui_kit/kit_theme.h"
#include "ui_kit/motion.h"
#include "ui_kit/system_appearance.h"
#include "ui_kit/theme.h"
#include "ui_kit/tokens.h"

namespace ui_kit::testing {

// A system appearance the test turns by hand.
class FakeSystemAppearance final : public SystemAppearance {
public:
    explicit FakeSystemAppearance(bool dark) : dark_(dark) {}
    [[nodiscard]] bool is_dark() const override { return dark_; }
    void set_dark(bool dark) {
        dark_ = dark;
        notify();
    }

private:
    bool dark_;
};

// A copy of the embedded tokens broken in one way, and the error that way must give.
struct BrokenTokens {
    const char* what;
    void (*edit)(DesignTokens&);
    const char* display;

    [[nodiscard]] DesignTokens applied_to(DesignTokens tokens) const {
        edit(tokens);
        return tokens;
    }
};

// A fresh kit with a fake system appearance for every test; the globals are dropped afterwards.
class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto system = std::make_unique<FakeSystemAppearance>(false);
        system_ = system.get();
        KitTheme::init(std::move(system));
    }
    void TearDown() override {
        framework::clear_global<tokens::Tokens>();
        framework::clear_global<KitTheme>();
    }

    static DesignTokens embedded() { return read_embedded_design_tokens(); }
    static KitTheme& kit() { return KitTheme::get(); }

    FakeSystemAppearance* system_ = nullptr;
};

// A kit with the embedded theme installed, for tests of motion; reduced motion is switched off again
// afterwards, since it is process-wide.
class MotionKitTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        ASSERT_TRUE(theme::install(embedded()));
    }
    void TearDown() override {
        motion::set_reduced_motion(false);
        KitTest::TearDown();
    }
};

}  // namespace ui_kit::testing
