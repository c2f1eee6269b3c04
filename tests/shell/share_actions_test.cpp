// Handing a link on: the mail program gets the text and subject in one mailto: address (no
// header can be slipped in), and without a mail program the text is copied with the notice.
#include "app/shell/share_actions.h"

#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QSignalSpy>
#include <QUrlQuery>

#include "app/shell/app_localizations.h"
#include "app/shell/root_navigator.h"

using namespace veltrisa;

TEST(ShareActions, TheMailCarriesTheTextAndFallsBackToTheClipboard) {
  RootNavigator::instance().setMounted(true);
  std::vector<QUrl> opened;
  bool accept = true;
  setShareUrlOpener([&](const QUrl& u) {
    opened.push_back(u);
    return accept;
  });
  const QString text = QStringLiteral("A view for you:\nhttps://veltrisa.app/v/#1.abc&bcc=x@y.z");
  EXPECT_TRUE(shareOrCopy(text, QStringLiteral("Share this view")));
  ASSERT_EQ(opened.size(), 1u);
  const QUrl& u = opened[0];
  EXPECT_EQ(u.scheme(), QStringLiteral("mailto"));
  const QUrlQuery q(u);
  EXPECT_EQ(q.queryItemValue(QStringLiteral("body"), QUrl::FullyDecoded), text);
  EXPECT_EQ(q.queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded), QStringLiteral("Share this view"));
  EXPECT_FALSE(q.hasQueryItem(QStringLiteral("bcc")));

  // No mail program, or nothing to share: copied, with "Link copied".
  accept = false;
  QSignalSpy snacks(&RootNavigator::instance(), &RootNavigator::snackRequested);
  EXPECT_FALSE(shareOrCopy(QStringLiteral("https://veltrisa.app/v/#1.x")));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("https://veltrisa.app/v/#1.x"));
  ASSERT_EQ(snacks.count(), 1);
  EXPECT_EQ(snacks.at(0).at(0).toString(), catalogOf()->shareLinkCopied());
  accept = true;
  opened.clear();
  EXPECT_FALSE(shareOrCopy(QStringLiteral("   ")));
  EXPECT_TRUE(opened.empty());
  setShareUrlOpener(nullptr);
}
