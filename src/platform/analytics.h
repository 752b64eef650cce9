#pragma once
// Analytics: a local event log.
//
// Initialisation finishes at the next update of the services, between frames; its callback
// runs then, on the main thread.

#include <functional>

namespace tx::analytics {

void initialize(std::function<void()> on_initialized);
bool is_initialized();

// Records that the application became active. Ignored until initialised.
void report_activation();

}  // namespace tx::analytics
