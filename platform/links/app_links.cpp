/*
 * Decides at launch whether this start goes on. Links are offered to a running instance first;
 * only when none takes them does this one listen, deliver its own links and refresh the desktop
 * entry.
 */
#include "platform/links/app_links.h"

#include <QCoreApplication>

#include "platform/links/desktop_entry.h"
#include "platform/links/link_intake.h"
#include "platform/log/log.h"

namespace veltrisa::links {

bool handOffToRunningInstance(const QStringList& arguments) {
  const QStringList links = LinkIntake::linksIn(arguments);
  if (LinkIntake::forwardToRunning(links)) return true;
  LinkIntake& intake = LinkIntake::instance();
  intake.listen();
  for (const QString& l : links) intake.deliver(l);

  const QString dir = defaultApplicationsDir();
  QString error;
  // False means either an unchanged entry or a failed write; only the failure fills in the error.
  if (ensureDesktopEntry(dir, QCoreApplication::applicationFilePath(), &error))
    registerSchemeHandler(dir);
  else if (!error.isEmpty())
    log::line(QStringLiteral("Links"), QStringLiteral("cannot write the desktop entry (") + error + ')');
  return false;
}

QFuture<void> setupLinkIntake(std::function<void(const QString&)> router) {
  if (router) LinkIntake::instance().setRouter(std::move(router));
  return QtFuture::makeReadyFuture();
}

}  // namespace veltrisa::links
