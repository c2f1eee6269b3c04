/*
 * Declares the enums and ties each one to a table of member names through EnumInfo, which the
 * templates below read. A member travels to text through its index into that table, and text
 * travels back through a search that turns the matching index into a member. Both directions hold
 * only while the enum and its name table list the same members in the same order. The declarations
 * after the templates add data for single enums, such as keys, distances, goals, icons and tabs.
 */
#pragma once
// Every closed set of values of the app: members in declared order, the data some members
// carry, and their text forms ("Limb.headNeck"). Stored and sent values use the member name.
#include <QString>
#include <array>
#include <optional>
#include <string_view>
#include <vector>

namespace veltrisa {

// Writes one EnumInfo specialisation. The array length comes from the number of names given, so a
// name left out makes the table shorter without a compile error: memberCount then falls behind and
// nameOf reads past the end for the last member. Change the enum and its line below together.
#define VELTRISA_ENUM_INFO(Type, word, ...)                                       \
  template <>                                                                     \
  struct EnumInfo<Type> {                                                         \
    static constexpr std::string_view typeWord = word;                            \
    static constexpr auto names = std::to_array<std::string_view>({__VA_ARGS__}); \
  };

// The primary template has no body, so calling nameOf, parseEnum or allMembers for an enum without
// a specialisation fails to compile.
template <typename E>
struct EnumInfo;

// None of the enums sets explicit values, so members count from 0 without gaps. indexOf, parseEnum
// and allMembers depend on that; giving a member its own value would break all three. Inserting a
// member in the middle shifts the indexes after it but leaves texts made from names valid.
enum class SignInMethod { apple, google, email };
enum class AccountErrorKind { offline, badCode, tooMany, other };
enum class AccountSyncState { off, syncing, idle, offline, error };
enum class ViewDir { anterior, posterior, medial, lateral };
enum class Limb { upper, lower, trunk, headNeck };
enum class BodySystem { bone, muscle, organ, artery, vein, nerve, ligament, lymphatic, fat };
enum class BodySide { right, left, mid };
// The order differs from AnimalSide and DetailSide: index 0 is right here and both there. Convert
// between them member by member, not by casting.
enum class SideFilter { right, both, left };
enum class Role { prime, synergist, antagonist };
enum class AttachmentEnd { origin, insertion };
// The same seven words appear as a handwritten list in parseItemKey, so a kind added here is
// refused in item keys until it is added there too.
enum class CourseItemKind { muscle, bone, movement, structure, detail, landmark, animal };
enum class StudyKind { muscle, bone, animal, landmark };
enum class PivotAt { top, bottom, centre };
enum class QuizMode { name, find, type };
enum class QuizKind { muscles, bones, landmarks };
enum class LearnTopic { muscles, bones, animals };
enum class AppIntent { reference, learn, explain, curious };
enum class LearnerRole { medicine, nursing, physioStudent, sportsScience, vet, physio, massage, trainer, clinician, curious };
enum class LearnFocus { muscles, systems, animals };
// none is an ordinary member with its own data in dailyGoalData; it is not the same as an absent
// goal.
enum class DailyGoal { light, regular, serious, none };
enum class OnboardingStep { welcome, intent, role, course, focus, goal, reminder, howTo };
enum class ReminderResult { scheduled, denied, unsupported };
// Holds the tabs of both layouts together; tabsOf picks the ones to show, so a member's index is
// not its place in the bar. library has index 4 here but is third in the reference layout.
enum class ShellTab { today, atlas, learn, progress, library };
enum class TabLayout { learner, reference };
enum class PinAction { saved, deleted, cancelled };
enum class GestureScheme { body, classic };
enum class DragMode { orbit, pan };
enum class HighlightKind { condition, branches };
enum class HighlightVariant { glowDimPulse };
enum class SectionAxis { axial, coronal, sagittal };
enum class AnimalSide { both, left, right };
enum class AnimalView3 { left, right, cranial, dorsal };
enum class DetailSide { both, left, right };
enum class DetailArch { both, upper, lower };
enum class DetailViewDir { anterior, posterior, left, right };
// auto is a C++ keyword, hence the trailing underscore. The name table says "auto", so nameOf and
// parseEnum use the word without it.
enum class GraphicsQuality { auto_, high, battery };
enum class PackKind { female, ar, attach, detail, animal, animaltext };
enum class PackErrorKind { offline, network, http, checksum, noSpace, cancelled };
enum class PackDownloadPhase { checking, askCellular, downloading, offline, failed, noSpace };
// Has two text forms: the member name from nameOf ("view") and the one-letter word from
// linkPathWord ("v"). parseEnum reads only the first, linkKindFromPathWord only the second.
enum class LinkKind { view, assignment, results };
enum class PayloadProblem { empty, malformed, tooLarge, newerVersion, unknownKind };
enum class ResultItemState { todo, right, wrong, missing };

VELTRISA_ENUM_INFO(SignInMethod, "SignInMethod", "apple", "google", "email")
VELTRISA_ENUM_INFO(AccountErrorKind, "AccountErrorKind", "offline", "badCode", "tooMany", "other")
VELTRISA_ENUM_INFO(AccountSyncState, "AccountSyncState", "off", "syncing", "idle", "offline", "error")
VELTRISA_ENUM_INFO(ViewDir, "ViewDir", "anterior", "posterior", "medial", "lateral")
VELTRISA_ENUM_INFO(Limb, "Limb", "upper", "lower", "trunk", "headNeck")
VELTRISA_ENUM_INFO(BodySystem, "BodySystem", "bone", "muscle", "organ", "artery", "vein", "nerve", "ligament", "lymphatic", "fat")
VELTRISA_ENUM_INFO(BodySide, "BodySide", "right", "left", "mid")
VELTRISA_ENUM_INFO(SideFilter, "SideFilter", "right", "both", "left")
VELTRISA_ENUM_INFO(Role, "Role", "prime", "synergist", "antagonist")
VELTRISA_ENUM_INFO(AttachmentEnd, "AttachmentEnd", "origin", "insertion")
VELTRISA_ENUM_INFO(CourseItemKind, "CourseItemKind", "muscle", "bone", "movement", "structure", "detail", "landmark", "animal")
VELTRISA_ENUM_INFO(StudyKind, "StudyKind", "muscle", "bone", "animal", "landmark")
VELTRISA_ENUM_INFO(PivotAt, "PivotAt", "top", "bottom", "centre")
VELTRISA_ENUM_INFO(QuizMode, "QuizMode", "name", "find", "type")
VELTRISA_ENUM_INFO(QuizKind, "QuizKind", "muscles", "bones", "landmarks")
VELTRISA_ENUM_INFO(LearnTopic, "LearnTopic", "muscles", "bones", "animals")
VELTRISA_ENUM_INFO(AppIntent, "AppIntent", "reference", "learn", "explain", "curious")
VELTRISA_ENUM_INFO(LearnerRole, "LearnerRole", "medicine", "nursing", "physioStudent", "sportsScience", "vet", "physio", "massage", "trainer", "clinician", "curious")
VELTRISA_ENUM_INFO(LearnFocus, "LearnFocus", "muscles", "systems", "animals")
VELTRISA_ENUM_INFO(DailyGoal, "DailyGoal", "light", "regular", "serious", "none")
VELTRISA_ENUM_INFO(OnboardingStep, "OnboardingStep", "welcome", "intent", "role", "course", "focus", "goal", "reminder", "howTo")
VELTRISA_ENUM_INFO(ReminderResult, "ReminderResult", "scheduled", "denied", "unsupported")
VELTRISA_ENUM_INFO(ShellTab, "ShellTab", "today", "atlas", "learn", "progress", "library")
VELTRISA_ENUM_INFO(TabLayout, "TabLayout", "learner", "reference")
VELTRISA_ENUM_INFO(PinAction, "PinAction", "saved", "deleted", "cancelled")
VELTRISA_ENUM_INFO(GestureScheme, "GestureScheme", "body", "classic")
VELTRISA_ENUM_INFO(DragMode, "_Drag", "orbit", "pan")
VELTRISA_ENUM_INFO(HighlightKind, "HighlightKind", "condition", "branches")
VELTRISA_ENUM_INFO(HighlightVariant, "HighlightVariant", "glowDimPulse")
VELTRISA_ENUM_INFO(SectionAxis, "SectionAxis", "axial", "coronal", "sagittal")
VELTRISA_ENUM_INFO(AnimalSide, "AnimalSide", "both", "left", "right")
VELTRISA_ENUM_INFO(AnimalView3, "AnimalView3", "left", "right", "cranial", "dorsal")
VELTRISA_ENUM_INFO(DetailSide, "DetailSide", "both", "left", "right")
VELTRISA_ENUM_INFO(DetailArch, "DetailArch", "both", "upper", "lower")
VELTRISA_ENUM_INFO(DetailViewDir, "DetailViewDir", "anterior", "posterior", "left", "right")
VELTRISA_ENUM_INFO(GraphicsQuality, "GraphicsQuality", "auto", "high", "battery")
VELTRISA_ENUM_INFO(PackKind, "PackKind", "female", "ar", "attach", "detail", "animal", "animaltext")
VELTRISA_ENUM_INFO(PackErrorKind, "PackErrorKind", "offline", "network", "http", "checksum", "noSpace", "cancelled")
VELTRISA_ENUM_INFO(PackDownloadPhase, "_Phase", "checking", "askCellular", "downloading", "offline", "failed", "noSpace")
VELTRISA_ENUM_INFO(LinkKind, "LinkKind", "view", "assignment", "results")
VELTRISA_ENUM_INFO(PayloadProblem, "PayloadProblem", "empty", "malformed", "tooLarge", "newerVersion", "unknownKind")
VELTRISA_ENUM_INFO(ResultItemState, "_ItemState", "todo", "right", "wrong", "missing")

#undef VELTRISA_ENUM_INFO

template <typename E>
constexpr std::size_t memberCount() { return EnumInfo<E>::names.size(); }

// A plain cast without a range check; the result is a valid table index only for a declared
// member.
template <typename E>
constexpr std::size_t indexOf(E e) { return static_cast<std::size_t>(e); }

// The member name as stored and sent ("headNeck").
template <typename E>
QString nameOf(E e) {
  // Limb::headNeck has index 3 and so reads the fourth name. The index is not checked, so a value
  // cast from outside data must be checked before it gets here.
  const auto n = EnumInfo<E>::names[indexOf(e)];
  // A string_view carries its own length, so it is passed on rather than searching for a
  // terminating zero. The names are plain ASCII, which Latin-1 reads unchanged.
  return QString::fromLatin1(n.data(), qsizetype(n.size()));
}

// The text form: type word, full stop, member name ("Limb.headNeck", "_Phase.checking").
template <typename E>
QString textForm(E e) {
  // parseEnum does not accept this longer form: "Limb.headNeck" is not in the name table, only
  // "headNeck" is.
  const auto w = EnumInfo<E>::typeWord;
  return QString::fromLatin1(w.data(), qsizetype(w.size())) + QLatin1Char('.') + nameOf(e);
}

// Looks a stored name up among the members; an unknown name is absent (its owner decides).
template <typename E>
std::optional<E> parseEnum(QStringView name) {
  // The comparison is exact and case-sensitive. For Limb, "trunk" matches at index 2 and is cast
  // back to Limb::trunk, while "Trunk" matches nothing.
  const auto& names = EnumInfo<E>::names;
  for (std::size_t i = 0; i < names.size(); ++i)
    if (name == QLatin1String(names[i].data(), qsizetype(names[i].size()))) return static_cast<E>(i);
  // An empty text ends here as well, since no table holds an empty name.
  return std::nullopt;
}

// All members in declared order.
template <typename E>
std::vector<E> allMembers() {
  // Built afresh on each call and owned by the caller, so changing the result affects nobody else.
  std::vector<E> out;
  for (std::size_t i = 0; i < memberCount<E>(); ++i) out.push_back(static_cast<E>(i));
  return out;
}

// --- carried data ---

// The key that names model files and content regions, and the camera distance in metres.
QString limbKey(Limb limb);
double limbCameraDistance(Limb limb);
// Takes the key form, not the member name: the two differ for upper, lower and headNeck. An
// unknown key gives none.
std::optional<Limb> limbFromKey(QStringView key);

// Filled by position in dailyGoalData, minutes first: serious is {15, 8}, meaning 15 minutes and 8
// new muscles. Swapping the two fields would still compile.
struct DailyGoalData {
  int minutesPerDay;
  int newMusclesPerDay;
};
DailyGoalData dailyGoalData(DailyGoal goal);

// The path word of a link kind ("v", "a", "r").
QString linkPathWord(LinkKind kind);
// Undoes linkPathWord: "a" gives assignment, and a word that is not exactly one of the three gives
// none.
std::optional<LinkKind> linkKindFromPathWord(QStringView word);

// On for the roles of people in training (medicine, nursing, physioStudent, sportsScience, vet).
bool learnerRoleIsStudent(LearnerRole role);

// Icon names (the theme's outlined icon set) for the members that carry one.
QString iconOf(LearnTopic topic);
// An overload set: the argument's type picks the table, so the same member name in two enums can
// have its own icon in each.
QString iconOf(AppIntent intent);
QString iconOf(LearnFocus focus);

// The look of the highlights. Its flags, in field order: glow, dim, rim, pulse.
struct HighlightLook {
  // highlightLook fills these four flags by position, so reordering them would silently swap their
  // meaning.
  bool glow;
  bool dim;
  bool rim;
  bool pulse;
};
HighlightLook highlightLook(HighlightVariant variant);
// A compile-time constant naming the variant in use, to be passed to highlightLook.
inline constexpr HighlightVariant currentHighlightVariant = HighlightVariant::glowDimPulse;

// The tabs of each layout, in bar order.
std::vector<ShellTab> tabsOf(TabLayout layout);

}  // namespace veltrisa
