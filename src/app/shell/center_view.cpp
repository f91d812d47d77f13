/*
 * Gives each page a fixed name for the log; a value outside the enumerators leaves the switch and
 * reads as "Messages".
 */
#include "app/shell/center_view.h"

namespace app::shell {

std::string_view center_view_name(CenterView view) {
    switch (view) {
        case CenterView::Home:
            return "Home";
        case CenterView::Messages:
            return "Messages";
        case CenterView::Room:
            return "Room";
        case CenterView::Performance:
            return "Performance";
        case CenterView::Settings:
            return "Settings";
    }
    return "Messages";
}

}  // namespace app::shell
