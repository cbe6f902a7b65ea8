/*
 * Holds open file descriptors by id and limits how many there are. A caller reserves a place,
 * opens the file, then calls `add` to store it or `release` to give the place back. One mutex
 * guards the map and the count of reserved places. A descriptor closes when the last shared
 * reference to its entry goes.
 */
#include "host/shell/services/descriptor_table.h"

#include <unistd.h>

#include <atomic>

namespace pigmora::shell {

// The first id is 1, and the atomic counter needs no table lock.
std::uint32_t next_resource_id() {
  static std::atomic<std::uint32_t> next{0};
  return ++next;
}

DescriptorTable::OpenFile::~OpenFile() { ::close(fd); }

std::shared_ptr<DescriptorTable> DescriptorTable::process() {
  static const auto table = std::make_shared<DescriptorTable>();
  return table;
}

bool DescriptorTable::reserve() {
  std::lock_guard lock(mutex_);
  // Reserved places count as taken: 127 open files and one reservation fill a table of 128.
  if (files_.size() + reserved_ >= max_) return false;
  ++reserved_;
  return true;
}

void DescriptorTable::release() {
  std::lock_guard lock(mutex_);
  if (reserved_ > 0) --reserved_;
}

std::uint32_t DescriptorTable::add(int fd) {
  auto file = std::make_shared<OpenFile>(fd);
  const auto rid = next_resource_id();
  std::lock_guard lock(mutex_);
  if (reserved_ > 0) --reserved_;
  files_.emplace(rid, std::move(file));
  return rid;
}

std::shared_ptr<DescriptorTable::OpenFile> DescriptorTable::get(std::uint32_t rid) {
  std::lock_guard lock(mutex_);
  auto it = files_.find(rid);
  return it == files_.end() ? nullptr : it->second;
}

bool DescriptorTable::close(std::uint32_t rid) {
  // Locals are destroyed in reverse order, so this must stay declared above the lock.
  std::shared_ptr<OpenFile> file;  // closed after the lock is released
  std::lock_guard lock(mutex_);
  auto it = files_.find(rid);
  if (it == files_.end()) return false;
  file = std::move(it->second);
  files_.erase(it);
  return true;
}

void DescriptorTable::close_all() {
  // Entries are swapped out under the lock and close after it, so slow closes do not block other
  // callers.
  std::map<std::uint32_t, std::shared_ptr<OpenFile>> closing;
  {
    std::lock_guard lock(mutex_);
    closing.swap(files_);
  }
}

std::size_t DescriptorTable::size() {
  std::lock_guard lock(mutex_);
  return files_.size();
}

}  // namespace pigmora::shell
