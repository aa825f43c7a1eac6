// Runtime classes, message maps and CCmdTarget.
#include "platform/mfc/message_map.h"

// Walks two kinds of chain from derived to base: runtime classes for type tests, and message maps
// for handler lookup.
const CRuntimeClass CObject::classCObject{"CObject", nullptr};

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
  for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
    if (c == base) return true;
  return false;
}

const MessageMap* CCmdTarget::GetThisMessageMap() {
  // The null base marks the root, where FindEntry stops.
  static const MessageMap map{nullptr, {}};
  return &map;
}

const MessageMapEntry* CCmdTarget::FindEntry(MessageMapEntry::Kind kind, UINT message, UINT id) const {
  for (const MessageMap* map = GetMessageMap(); map; map = map->base ? map->base() : nullptr) {
    for (const MessageMapEntry& e : map->entries) {
      if (e.kind != kind) continue;
      // Matches on kind alone; for Message entries the id is ignored, while Command and Notify
      // need both code and id.
      if (kind == MessageMapEntry::Kind::CtlColor) return &e;
      if (e.message == message && (kind == MessageMapEntry::Kind::Message || e.id == id)) return &e;
    }
    if (map->base == nullptr) break;
  }
  return nullptr;
}
