#pragma once
// The end of a run, before the application object goes.

namespace veltrisa::engine {

// Drops the events and queued calls still waiting, until none are left. A queued call
// dropped later, by the application object itself, can take a promise with it; the promise,
// cancelled as it goes, posts an event while the queue is locked for that clean-up, and the
// run never ends.
void dropQueuedCalls();

}  // namespace veltrisa::engine
