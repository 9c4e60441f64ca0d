// Placeholder until the review loops land.
#include "config/varncfg.hpp"

namespace varncfg {
void ReviewHat(const LabelPositionTable&) {}
void EditHatSlots(const LabelPositionTable&) {}
void ReviewButtons(const SlotPromptTable&, const ReviewCaptionTable&) {}
}  // namespace varncfg
