// Moves work onto the GTK main loop, from any thread.
#pragma once

#include <functional>

namespace pigmora::shell {

void post_to_main(std::function<void()> work);

// Runs `work` on one of the shell's worker threads.
void run_on_worker(std::function<void()> work);

}  // namespace pigmora::shell
