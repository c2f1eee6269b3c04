// The link router: which texts are our links, what each answer is for every kind and every
// payload problem, the dialog each failure shows, and the links that wait for the first frame.
#include "app/shell/link_router.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>

#include "app/shell/app_localizations.h"
#include "app/shell/root_navigator.h"

using namespace veltrisa;

namespace {

QString wrap(const QByteArray& json) {
  return QStringLiteral("1.") + QString::fromLatin1(deflateRaw(json).toBase64(QByteArray::Base64UrlEncoding |
                                                                                QByteArray::OmitTrailingEquals));
}
QString web(const QString& rest) { return QStringLiteral("https://") + webHost() + rest; }

const QString kViewPayload = wrap(R"({"s":"upper","y":["bone"]})");

class LinkRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetLinkRouterForTesting();
    RootNavigator::instance().setMounted(true);
    setLinkKindOpener(LinkKind::view, [this](const ojson& o) {
      opened.push_back(o);
      return QStringLiteral("view");
    });
  }
  void TearDown() override {
    resetLinkRouterForTesting();
    RootNavigator::instance().setMounted(true);
  }
  std::vector<ojson> opened;
};

}  // namespace

TEST_F(LinkRouterTest, ParsesOurLinksAndNoOthers) {
  struct Case {
    const char* name;
    QString link;
    std::optional<LinkKind> kind;
    QString payload;
  };
  const QString p = kViewPayload;
  const std::vector<Case> cases = {
      {"web host, fragment", web("/v/#") + p, LinkKind::view, p},
      {"web host, query p", web("/v/?p=") + p, LinkKind::view, p},
      {"fragment wins over p", web("/v/?p=other#") + p, LinkKind::view, p},
      {"www form", QStringLiteral("https://www.") + webHost() + "/r/#" + p, LinkKind::results, p},
      {"http", QStringLiteral("http://") + webHost() + "/a/#" + p, LinkKind::assignment, p},
      {"web app host", QStringLiteral("https://") + webAppHost() + "/v/#" + p, LinkKind::view, p},
      {"localhost with a port", QStringLiteral("http://localhost:8080/v/#") + p, LinkKind::view, p},
      {"custom scheme, host a", QStringLiteral("veltrisa://a/#") + p, LinkKind::assignment, p},
      {"custom scheme, no host", QStringLiteral("veltrisa:/r/#") + p, LinkKind::results, p},
      {"further segments ignored", web("/v/extra/more#") + p, LinkKind::view, p},
      {"percent-encoded payload", web("/v/#1.ab%2Dcd"), LinkKind::view, QStringLiteral("1.ab-cd")},
      {"broken escape kept", web("/v/#1.ab%2"), LinkKind::view, QStringLiteral("1.ab%2")},
      {"plus stays plus", web("/v/?p=1.a+b"), LinkKind::view, QStringLiteral("1.a+b")},
      {"no payload", web("/v/"), LinkKind::view, QString()},
      {"custom scheme, other host", QStringLiteral("veltrisa://x/#") + p, std::nullopt, {}},
      {"enum name, not path word", web("/view/#") + p, std::nullopt, {}},
      {"foreign host", QStringLiteral("https://example.org/v/#") + p, std::nullopt, {}},
      {"look-alike host", QStringLiteral("https://evil") + webHost() + "/v/#" + p, std::nullopt, {}},
      {"ftp", QStringLiteral("ftp://") + webHost() + "/v/#" + p, std::nullopt, {}},
      {"no path", web("/#") + p, std::nullopt, {}},
  };
  for (const Case& c : cases) {
    const auto got = parseAppLink(QUrl(c.link));
    if (!c.kind) {
      EXPECT_FALSE(got.has_value()) << c.name;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.name;
    EXPECT_EQ(got->kind, *c.kind) << c.name;
    EXPECT_EQ(got->payload, c.payload) << c.name;
  }
}

TEST_F(LinkRouterTest, WebAppHostsMatchOnlyThemselvesAndSubdomainsOfTheSecond) {
  EXPECT_TRUE(isWebAppHost(webAppHost()));
  EXPECT_FALSE(isWebAppHost(QStringLiteral("x") + webAppHost()));
  EXPECT_FALSE(isWebAppHost(QString()));
}

TEST_F(LinkRouterTest, AnswersForEveryKindAndEveryProblem) {
  const CatalogRef t = catalogOf();
  struct Case {
    const char* name;
    QString link;
    QString answer;
    QString dialog;  // empty: no dialog
  };
  const std::vector<Case> cases = {
      {"view", web("/v/#") + kViewPayload, QStringLiteral("view"), {}},
      {"view through p", web("/v/?p=") + kViewPayload, QStringLiteral("view"), {}},
      {"assignment without its opener", web("/a/#") + wrap(R"({"id":"x"})"), QStringLiteral("not supported assignment"),
       t->shareLinkKindNotYet()},
      {"results without its opener", web("/r/#") + wrap(R"({"a":"x"})"), QStringLiteral("not supported results"),
       t->shareLinkKindNotYet()},
      {"not a URI", QStringLiteral("just some words"), QStringLiteral("not ours"), {}},
      {"foreign host", QStringLiteral("https://example.org/v/#") + kViewPayload, QStringLiteral("not ours"), {}},
      {"empty payload", web("/v/"), QStringLiteral("error empty"), t->shareLinkDamaged()},
      {"malformed: no body", web("/v/#1."), QStringLiteral("error malformed"), t->shareLinkDamaged()},
      {"malformed: version 0", web("/v/#0.") + kViewPayload.mid(2), QStringLiteral("error malformed"), t->shareLinkDamaged()},
      {"malformed: array", web("/v/#") + wrap("[1,2]"), QStringLiteral("error malformed"), t->shareLinkDamaged()},
      {"newer version", web("/v/#2.anything"), QStringLiteral("error newerVersion"), t->shareLinkNewerVersion()},
      {"too large", web("/v/#1.") + QString(8000, QLatin1Char('A')), QStringLiteral("error tooLarge"), t->shareLinkTooLarge()},
  };
  for (const Case& c : cases) {
    LinkRouter::instance().clearLastDialogMessage();
    QSignalSpy dialogs(&LinkRouter::instance(), &LinkRouter::errorDialogRequested);
    EXPECT_EQ(openAppLinkNow(c.link), c.answer) << c.name;
    if (c.dialog.isEmpty()) {
      EXPECT_EQ(dialogs.count(), 0) << c.name;
    } else {
      ASSERT_EQ(dialogs.count(), 1) << c.name;
      EXPECT_EQ(dialogs.at(0).at(0).toString(), t->shareLinkCannotOpen()) << c.name;
      EXPECT_EQ(dialogs.at(0).at(1).toString(), c.dialog) << c.name;
    }
  }
  ASSERT_EQ(opened.size(), 2u);
  EXPECT_EQ(opened[0]["s"], "upper");
}

TEST_F(LinkRouterTest, AnOpenerThatRefusesItsPayloadShowsTheDamagedLinkDialog) {
  setLinkKindOpener(LinkKind::assignment, [](const ojson&) -> QString {
    throw PayloadException(PayloadError{PayloadProblem::malformed});
  });
  setLinkKindOpener(LinkKind::results, [](const ojson& o) { return QStringLiteral("results ") + QString::number(o.size()); });
  EXPECT_EQ(openAppLinkNow(web("/a/#") + wrap(R"({"id":"x"})")), QStringLiteral("error malformed"));
  EXPECT_EQ(LinkRouter::instance().lastDialogMessage(), catalogOf()->shareLinkDamaged());
  EXPECT_EQ(openAppLinkNow(web("/r/#") + wrap(R"({"a":"x","n":"y"})")), QStringLiteral("results 2"));
}

TEST_F(LinkRouterTest, LinksBeforeTheNavigatorWaitAndOpenInArrivalOrder) {
  RootNavigator::instance().setMounted(false);
  const QString first = web("/v/#") + wrap(R"({"s":"upper"})");
  const QString second = web("/v/#") + wrap(R"({"s":"lower"})");
  EXPECT_EQ(openAppLinkNow(first), QStringLiteral("queued"));
  EXPECT_EQ(openAppLinkNow(second), QStringLiteral("queued"));
  ASSERT_EQ(pendingLinks().size(), 2u);
  // A frame without a navigator keeps them waiting.
  drainPendingLinks();
  EXPECT_EQ(pendingLinks().size(), 2u);
  EXPECT_TRUE(opened.empty());
  RootNavigator::instance().setMounted(true);
  QTRY_COMPARE(int(opened.size()), 2);
  EXPECT_EQ(opened[0]["s"], "upper");
  EXPECT_EQ(opened[1]["s"], "lower");
  EXPECT_TRUE(pendingLinks().empty());
}

TEST_F(LinkRouterTest, TheDialogIsPrefilledOnlyWithOurLinksAndSaysWhenALinkIsNotOurs) {
  EXPECT_EQ(linkDialogPrefill(QStringLiteral("  ") + web("/v/#1.x") + QStringLiteral("\n")), web("/v/#1.x"));
  EXPECT_EQ(linkDialogPrefill(QStringLiteral("veltrisa://a/#1.x")), QStringLiteral("veltrisa://a/#1.x"));
  EXPECT_EQ(linkDialogPrefill(QStringLiteral("shopping list")), QString());
  QSignalSpy snacks(&RootNavigator::instance(), &RootNavigator::snackRequested);
  EXPECT_EQ(LinkRouter::instance().openFromDialog(QStringLiteral("https://example.org/")), QStringLiteral("not ours"));
  ASSERT_EQ(snacks.count(), 1);
  EXPECT_EQ(snacks.at(0).at(0).toString(), catalogOf()->shareLinkNotOurs());
  EXPECT_EQ(snacks.at(0).at(1).toInt(), 4000);
  EXPECT_EQ(LinkRouter::instance().openFromDialog(QStringLiteral("   ")), QString());
}
