#include "app/atlas/view_share_sheet_state.h"

#include "app/shell/app_localizations.h"
#include "app/shell/json_guards.h"
#include "app/shell/link_payload.h"
#include "app/shell/share_actions.h"

namespace veltrisa {

ViewShareSheetState::ViewShareSheetState(SharedView view, std::vector<Pin> offered, std::set<QString> ticked,
                                         QObject* parent)
    : QObject(parent), view_(std::move(view)), offered_(std::move(offered)), message_(view_.message) {
  // Only pins that are offered can be ticked, and never more than the cap.
  for (const Pin& p : offered_)
    if (ticked.count(p.id) && int(ticked_.size()) < kMaxTicked) ticked_.insert(p.id);
  rebuild();
}

void ViewShareSheetState::setMessage(const QString& text) {
  const QString t = text.left(kMessageMax);
  if (t == message_) return;
  message_ = t;
  rebuild();
}

void ViewShareSheetState::setPinTicked(const QString& id, bool on) {
  if (on) {
    if (ticked_.count(id) || int(ticked_.size()) >= kMaxTicked) {
      emit changed();  // the row shows its state again
      return;
    }
    const bool offered = std::any_of(offered_.begin(), offered_.end(), [&](const Pin& p) { return p.id == id; });
    if (!offered) return;
    ticked_.insert(id);
  } else if (!ticked_.erase(id)) {
    return;
  }
  rebuild();
}

QVariantList ViewShareSheetState::pinRows() const {
  QVariantList rows;
  const int n = std::min<int>(int(offered_.size()), kMaxRows);
  for (int i = 0; i < n; ++i) {
    const Pin& p = offered_[std::size_t(i)];
    rows.append(QVariantMap{{QStringLiteral("id"), p.id},
                            {QStringLiteral("title"), p.label.isEmpty() ? pinPartName(p) : p.label},
                            {QStringLiteral("subtitle"), p.note},
                            {QStringLiteral("checked"), ticked_.count(p.id) > 0}});
  }
  return rows;
}

SharedView ViewShareSheetState::viewToSend() const {
  SharedView v = view_;
  v.pins.clear();
  for (const Pin& p : offered_)
    if (ticked_.count(p.id))
      v.pins.push_back(SharedPin{p.part, p.x, p.y, p.z, cleanText(p.label, SharedView::labelMax),
                                 cleanText(p.note, SharedView::noteMax)});
  v.message = message_;
  return v;
}

void ViewShareSheetState::rebuild() {
  payload_ = viewPayload(viewToSend());
  link_ = shareLinkUrl(LinkKind::view, payload_);
  emit changed();
}

void ViewShareSheetState::copyLink() const {
  if (!tooLong()) copyTextWithNotice(link_);
}

void ViewShareSheetState::share() const {
  if (tooLong()) return;
  const CatalogRef t = catalogOf();
  shareOrCopy(t->shareViewLinkIntro() + QLatin1Char('\n') + link_, t->shareThisView());
}

}  // namespace veltrisa
