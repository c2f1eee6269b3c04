#pragma once
// The program's side of incoming app links: at launch, a start that finds the program
// already running hands its links over and quits; otherwise it listens for later starts,
// keeps its own links for the router, and makes sure of the desktop entry that registers
// the veltrisa: scheme (written on the first run and when the program has moved).
#include <QFuture>
#include <QStringList>
#include <functional>

namespace veltrisa::links {

// Called by the program's main() only. True when a running instance took this start's
// links (the caller then quits).
bool handOffToRunningInstance(const QStringList& arguments);

// Start-up step: the router receives every app link from now on, the ones queued since
// launch first, in arrival order. Never fails.
QFuture<void> setupLinkIntake(std::function<void(const QString&)> router);

}  // namespace veltrisa::links
