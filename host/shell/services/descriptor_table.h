// Files the page opened through the file service, held by resource id. The
// table has a fixed size, so a page cannot use up the process's descriptors;
// its entries close with "plugin:resources|close" or when the page reloads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace pigmora::shell {

// Resource ids are unique across every kind of resource the page holds.
std::uint32_t next_resource_id();

class DescriptorTable {
 public:
  static constexpr std::size_t kMaxOpen = 128;

  struct OpenFile {
    explicit OpenFile(int f) : fd(f) {}
    ~OpenFile();
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd;
  };

  // The table of this process (shared by the file and resources services).
  static std::shared_ptr<DescriptorTable> process();

  explicit DescriptorTable(std::size_t maxOpen = kMaxOpen) : max_(maxOpen) {}

  // Holds a place for one descriptor before it is opened; false when the
  // table is full. Every true is followed by `add` or `release`.
  bool reserve();
  void release();
  // Takes over `fd` in a reserved place and answers its resource id.
  std::uint32_t add(int fd);

  std::shared_ptr<OpenFile> get(std::uint32_t rid);
  // False for an unknown id. A write in progress keeps its own reference;
  // the descriptor closes after it.
  bool close(std::uint32_t rid);
  void close_all();
  std::size_t size();
  std::size_t max() const { return max_; }

 private:
  std::mutex mutex_;
  std::size_t max_;
  std::size_t reserved_ = 0;
  std::map<std::uint32_t, std::shared_ptr<OpenFile>> files_;
};

}  // namespace pigmora::shell
