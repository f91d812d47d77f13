#pragma once

namespace platform {

// Marks every descriptor from 3 up close-on-exec. What the program inherited from its starter without the
// flag (a pipe, a file) then reaches none of the programs it starts, the browser opened for a link among
// them; standard input, output and error stay as they are.
void close_inherited_descriptors_on_exec();

}  // namespace platform
