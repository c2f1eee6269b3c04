#pragma once
// The program's side of incoming app links: at launch, a start that finds the program
// already running hands its links over and quits; otherwise it listens for later starts
// and keeps its own links for the router. After start-up the desktop entry is made sure.
#include <QFuture>
#include <QStringList>

namespace veltrisa::links {

// True when a running instance took this start's links (the caller then quits).
// Otherwise this start listens for later ones and queues its own links.
bool handOffToRunningInstance(const QStringList& arguments);

// Start-up step: listening (when the launch did not already start it) and the desktop
// entry that registers the veltrisa: scheme (written on the first run and when the
// program has moved). Never fails.
QFuture<void> setupLinkIntake();

}  // namespace veltrisa::links
