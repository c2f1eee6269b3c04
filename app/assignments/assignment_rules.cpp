#include "app/assignments/assignment_rules.h"

#include <QLocale>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <cmath>

#include "app/atlas/reference_page_state.h"
#include "app/content/animal_content.h"
#include "app/content/body_catalog.h"
#include "app/content/display_names.h"
#include "app/shell/app_localizations.h"
#include "app/shell/link_payload.h"
#include "app/shell/records.h"
#include "app/shell/root_navigator.h"
#include "app/shell/tab_shell_state.h"
#include "app/userdata/body_sex_store.h"
#include "platform/log/log.h"

namespace veltrisa {

namespace {
std::pair<QString, QString> splitKey(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  if (colon < 0) return {QString(), key};
  return {key.left(colon), key.mid(colon + 1)};
}
int roundHalfAway(double v) { return int(std::lround(v)); }
}  // namespace

// --- labels ---

QString fallbackItemLabel(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  QString t = colon < 0 ? key : key.mid(colon + 1);
  if (const qsizetype dot = t.lastIndexOf(QLatin1Char('.')); dot >= 0) t = t.mid(dot + 1);
  static const QRegularExpression runs(QStringLiteral("[_@-]+"));
  t.replace(runs, QStringLiteral(" "));
  t = t.trimmed();
  if (t.isEmpty()) return key;
  return t.left(1).toUpper() + t.mid(1);
}

QString itemLabel(const QString& key) {
  const auto [kind, id] = splitKey(key);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (kind == QLatin1String("muscle") && body) {
    if (const content::Muscle* m = body->muscleById(id)) return muscleName(m->id, m->name);
  } else if (kind == QLatin1String("bone") && body) {
    if (const content::Bone* b = body->boneById(id)) return boneName(b->id, b->name);
  } else if (kind == QLatin1String("animal")) {
    if (const content::AnimalContent* a = content::AnimalContent::loaded())
      if (const content::AnimalStructure* s = a->structureById(id)) return studyTermName(s->title);
  }
  return fallbackItemLabel(key);
}

QString formatDisplayDate(const QDate& date) {
  const QLocale locale(catalogOf()->localeName());
  return locale.toString(date, QLocale::ShortFormat);
}

QString formatMinSec(qint64 seconds) {
  if (seconds < 0) seconds = 0;
  return QString::number(seconds / 60) + QLatin1Char(':') + QStringLiteral("%1").arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// --- received assignments ---

std::optional<StudyItem> assignmentStudyItem(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const QString kind = key.left(colon), id = key.mid(colon + 1);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (kind == QLatin1String("muscle")) {
    if (!body) return std::nullopt;
    const content::Muscle* m = body->muscleById(id);
    if (m && !m->parts.empty()) return StudyItem::muscle(*m);
  } else if (kind == QLatin1String("bone")) {
    if (!body) return std::nullopt;
    for (const content::Bone* b : body->bonesOnModel())
      if (b->id == id) return StudyItem::bone(*b);
  } else if (kind == QLatin1String("animal")) {
    const content::AnimalContent* a = content::AnimalContent::loaded();
    if (!a) return std::nullopt;
    const content::AnimalStructure* s = a->structureById(id);
    if (s && s->shown && !s->meshes.isEmpty() && !SchoolModeStore::instance().hidesAnimalItem(s->id))
      return StudyItem::animal(*s);
  } else if (kind == QLatin1String("landmark")) {
    return studyItemForKey(key);
  }
  return std::nullopt;
}

QSet<QString> rightKeysOf(const ReceivedAssignment& r) {
  QSet<QString> out;
  for (const AttemptResult& a : r.attempts)
    for (const auto& answer : a.answers)
      if (answer.second) out.insert(answer.first);
  return out;
}

double assignmentProgress(const ReceivedAssignment& r) {
  const QStringList& items = r.assignment.items;
  if (items.isEmpty()) return 0;
  const QSet<QString> right = rightKeysOf(r);
  int n = 0;
  for (const QString& k : items) n += right.contains(k) ? 1 : 0;
  return double(n) / double(items.size());
}

bool hasCompleteAttempt(const ReceivedAssignment& r) {
  for (const AttemptResult& a : r.attempts)
    if (a.complete) return true;
  return false;
}

std::optional<AttemptResult> latestAttempt(const ReceivedAssignment& r) {
  for (qsizetype i = r.attempts.size() - 1; i >= 0; --i)
    if (r.attempts[i].complete) return r.attempts[i];
  if (r.attempts.isEmpty()) return std::nullopt;
  return r.attempts.last();
}

bool isOverdue(const ReceivedAssignment& r, const QDateTime& now) {
  if (!r.assignment.due || hasCompleteAttempt(r)) return false;
  return now > QDateTime(*r.assignment.due, QTime(0, 0)).addSecs(24 * 3600);
}

QuizMode quizModeNamed(const QString& name) { return parseEnum<QuizMode>(name).value_or(QuizMode::name); }

std::optional<QStringList> courseActivityPath(const Assignment& a) {
  if (!a.source || !a.source->startsWith(QLatin1String("course:"))) return std::nullopt;
  const QStringList parts = a.source->mid(7).split(QLatin1Char('/'));
  if (parts.size() != 2) return std::nullopt;
  return QStringList{QStringLiteral("courses"), parts[0], parts[1]};
}

// --- results ---

AssignmentResult buildAssignmentResult(const Assignment& a, const AttemptResult& t, const QString& name) {
  AssignmentResult r;
  r.assignmentId = a.id;
  r.title = a.title;
  for (const QString& k : a.items)
    if (const auto answer = t.answerOf(k)) {
      r.items << k;
      r.answers << *answer;
    }
  r.seconds = t.seconds;
  r.date = t.finishedAt.date();
  r.name = name;
  r.wrong = weakAreas(r.items, r.answers, &weakAreaOf);
  return r;
}

std::optional<QString> weakAreaOf(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  if (colon < 0) return std::nullopt;
  const QString kind = key.left(colon), id = key.mid(colon + 1);
  const content::BodyCatalog* body = content::BodyCatalog::instance();
  if (kind == QLatin1String("muscle")) {
    if (body)
      if (const content::Muscle* m = body->muscleById(id)) return QStringLiteral("region:") + m->region;
  } else if (kind == QLatin1String("bone")) {
    if (body)
      if (const content::Bone* b = body->boneById(id)) return QStringLiteral("limb:") + limbKey(content::boneLimb(*b));
  } else if (kind == QLatin1String("animal")) {
    const qsizetype dot = id.indexOf(QLatin1Char('.'));
    return QStringLiteral("species:") + (dot < 0 ? id : id.left(dot));
  }
  return std::nullopt;
}

QStringList weakAreas(const QStringList& keys, const QList<bool>& answers,
                      const std::function<std::optional<QString>(const QString&)>& groupOf) {
  struct Group {
    QString key;
    int total = 0, wrong = 0;
    int firstWrong = -1;
  };
  QList<Group> groups;
  for (qsizetype j = 0; j < keys.size(); ++j) {
    const std::optional<QString> g = groupOf(keys[j]);
    if (!g) continue;
    auto it = std::find_if(groups.begin(), groups.end(), [&](const Group& x) { return x.key == *g; });
    if (it == groups.end()) {
      groups.append(Group{*g});
      it = groups.end() - 1;
    }
    ++it->total;
    if (!(j < answers.size() && answers[j])) {
      if (it->wrong == 0) it->firstWrong = int(j);
      ++it->wrong;
    }
  }
  QList<Group> weak;
  for (const Group& g : groups)
    if (g.wrong > 0 && 2 * g.wrong >= g.total && (g.total >= 2 || groups.size() == 1)) weak << g;
  std::stable_sort(weak.begin(), weak.end(), [](const Group& a, const Group& b) {
    const double sa = double(a.wrong) / a.total, sb = double(b.wrong) / b.total;
    if (sa != sb) return sa > sb;
    return a.firstWrong < b.firstWrong;
  });
  QStringList out;
  for (const Group& g : weak.mid(0, 5)) out << g.key;
  return out;
}

QString groupLabel(const QString& key) {
  const qsizetype colon = key.indexOf(QLatin1Char(':'));
  if (colon < 0) return key;
  const QString kind = key.left(colon), id = key.mid(colon + 1);
  if (kind == QLatin1String("region")) {
    if (const content::BodyCatalog* body = content::BodyCatalog::instance())
      for (const auto& r : body->regions())
        if (r->id == id) return termName(r->name);
  } else if (kind == QLatin1String("limb")) {
    if (const auto limb = limbFromKey(id)) return limbLabel(*limb);
  } else if (kind == QLatin1String("species")) {
    if (const content::AnimalContent* a = content::AnimalContent::loaded())
      if (const content::AnimalSpecies* s = a->speciesById(id)) return studyTermName(s->name);
  }
  return fallbackItemLabel(id);
}

int rightCount(const AssignmentResult& r) {
  int n = 0;
  for (bool b : r.answers) n += b ? 1 : 0;
  return n;
}

int resultPercent(const AssignmentResult& r) {
  if (r.items.isEmpty()) return 0;
  return roundHalfAway(100.0 * rightCount(r) / double(r.items.size()));
}

QStringList missedKeysOf(const AssignmentResult& r) {
  QStringList out;
  for (qsizetype j = 0; j < r.items.size(); ++j)
    if (!(j < r.answers.size() && r.answers[j])) out << r.items[j];
  return out;
}

QString resultsText(const AssignmentResult& r) {
  const CatalogRef l10n = catalogOf();
  QStringList lines;
  lines << l10n->resultsShareHeading(r.title);
  if (!r.name.isEmpty()) lines << r.name;
  lines << l10n->resultsScoreLine(rightCount(r), int(r.items.size()), resultPercent(r));
  lines << l10n->resultsTimeLine(formatMinSec(r.seconds), formatIsoDate(r.date));
  if (!r.wrong.isEmpty()) {
    QStringList labels;
    for (const QString& g : r.wrong) labels << groupLabel(g);
    lines << l10n->resultsWeakAreasLine(labels.join(QStringLiteral(", ")));
  }
  const QStringList missed = missedKeysOf(r);
  if (!missed.isEmpty()) {
    QStringList labels;
    for (const QString& k : missed.mid(0, 15)) labels << itemLabel(k);
    lines << l10n->resultsMissedLine(labels.join(QStringLiteral(", ")));
  }
  return lines.join(QLatin1Char('\n'));
}

QList<QPair<QString, int>> mostMissedResultItems(const QList<StoredResultRef>& results) {
  QList<QPair<QString, int>> counts;
  for (const StoredResultRef& s : results)
    for (const QString& k : missedKeysOf(s->result)) {
      auto it = std::find_if(counts.begin(), counts.end(), [&](const auto& c) { return c.first == k; });
      if (it == counts.end()) counts.append({k, 1});
      else ++it->second;
    }
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.second > b.second; });
  return counts;
}

int averagePercent(const QList<StoredResultRef>& results) {
  if (results.isEmpty()) return 0;
  double sum = 0;
  for (const StoredResultRef& s : results) sum += resultPercent(s->result);
  return roundHalfAway(sum / double(results.size()));
}

// --- links ---

QString assignmentPayload(const Assignment& a) { return encodeSharePayload(assignmentToJson(a)); }
QString assignmentLink(const Assignment& a) { return shareLinkUrl(LinkKind::assignment, assignmentPayload(a)); }
QString resultsPayload(const AssignmentResult& r) { return encodeSharePayload(assignmentResultToJson(r)); }
QString resultsLink(const AssignmentResult& r) { return shareLinkUrl(LinkKind::results, resultsPayload(r)); }

QString assignmentShareText(const Assignment& a) {
  const CatalogRef l10n = catalogOf();
  QString text = l10n->assignmentShareTextLead(a.title);
  if (a.due) text += QStringLiteral(" (") + l10n->assignmentDueDate(formatIsoDate(*a.due)) + QLatin1Char(')');
  return text + QLatin1Char('\n') + assignmentLink(a);
}

QString mailtoLink(const QString& subject, const QString& body) {
  QUrl url(QStringLiteral("mailto:"));
  QUrlQuery query;
  // Every reserved character is escaped, so a subject or body cannot add fields of its own.
  const auto enc = [](const QString& s) { return QString::fromLatin1(QUrl::toPercentEncoding(s)); };
  query.setQueryItems({{QStringLiteral("subject"), enc(subject)}, {QStringLiteral("body"), enc(body)}});
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

// --- link openers ---

QString openAssignmentLinkObject(const ojson& object) {
  const Assignment a = readAssignmentPayload(object);
  AssignmentStore::instance().receive(a);
  openLearnTab(QStringLiteral("assignments"));
  RootNavigator::instance().pushRoute(kReceivedAssignmentRoute, {{QStringLiteral("assignmentId"), a.id}});
  log::line(QStringLiteral("Assignments"), QStringLiteral("received ") + a.id);
  return QStringLiteral("assignment ") + a.id;
}

QString openResultsLinkObject(const ojson& object) {
  const AssignmentResult r = readResultsPayload(object);
  const StoredResultRef stored = ResultsStore::instance().add(r);
  openLearnTab(QStringLiteral("assignments"));
  RootNavigator::instance().pushRoute(kResultsRoute, {{QStringLiteral("resultSerial"), stored->serial}});
  return QStringLiteral("results");
}

QString& lastLearnerName() {
  static QString name;
  return name;
}

}  // namespace veltrisa
