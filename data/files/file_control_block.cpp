/*
 * Builds a file's keys and memos and numbers its keys. It keeps driver states in a map keyed by
 * thread id, and a file not declared per thread uses the default id as its single slot. state,
 * set_state and reset_state all go through StateSlot, so the same call from two threads reaches
 * two states only for kThread files.
 */
#include "data/files/file_control_block.h"

namespace vaultara::data {

FileControlBlock::~FileControlBlock() = default;

KeyControlBlock& FileControlBlock::AddKey(std::string label, uint32_t flags,
                                          std::vector<int32_t> components,
                                          std::string external_name) {
  auto key = std::make_unique<KeyControlBlock>();
  key->label = std::move(label);
  key->external_name = std::move(external_name);
  key->flags = flags;
  key->components = std::move(components);
  // Owns and KeyNumber rely on this back pointer.
  key->file = this;
  keys.push_back(std::move(key));
  // The key sits in its own heap block, so the returned reference stays valid when keys grows.
  return *keys.back();
}

MemoControlBlock& FileControlBlock::AddMemo(std::string label, uint32_t size, uint8_t flags,
                                            std::string external_name) {
  auto memo = std::make_unique<MemoControlBlock>();
  memo->label = std::move(label);
  memo->external_name = std::move(external_name);
  memo->flags = flags;
  memo->size = size;
  memos.push_back(std::move(memo));
  return *memos.back();
}

std::thread::id FileControlBlock::StateSlot() const {
  // Files declared per thread have one state per thread; the others share the
  // default slot.
  return HasAttribute(attribute::kThread) ? std::this_thread::get_id() : std::thread::id();
}

DriverState* FileControlBlock::state() const {
  auto it = states_.find(StateSlot());
  return it == states_.end() ? nullptr : it->second.get();
}

void FileControlBlock::set_state(std::unique_ptr<DriverState> state) {
  if (state) {
    states_[StateSlot()] = std::move(state);
  } else {
    // Passing nullptr frees the calling slot's state.
    states_.erase(StateSlot());
  }
}

int32_t FileControlBlock::KeyNumber(const KeyControlBlock* key) const {
  for (size_t i = 0; i < keys.size(); ++i) {
    // The position plus one: the second key gives 2, and a key of another file gives 0.
    if (keys[i].get() == key) return static_cast<int32_t>(i + 1);
  }
  return 0;
}

}  // namespace vaultara::data
