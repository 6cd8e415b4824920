// IndexPageView: an index page read where it lies, without decoding its entries.
//
// A save that adds one entry to an index reads a page or two on the way down and rewrites one
// leaf. Decoding every entry of those pages into an IndexPage (and encoding the leaf back) is
// most of what such a save costs, so the common case works on the page bytes instead: the view
// finds where each entry ends, compares entries with a probe in place, and writes the leaf with
// one entry added exactly as IndexPage::EncodeTo would write the decoded entries plus that one.
//
// The view takes only pages DecodeFrom takes too; anything else (a damaged page, a layout it
// leaves alone) makes Open fail, and the caller goes the decoding way, which names the fault.
// The bytes must outlive the view.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "format/index_page.h"

namespace jet {

class IndexPageView {
 public:
  // Reads the header and where each entry ends; false when the view cannot take the page.
  bool Open(const std::string& bytes);

  bool leaf() const { return leaf_; }
  uint32_t table_page() const { return table_page_; }
  uint32_t tail() const { return tail_; }
  uint32_t next() const { return next_; }  // the next page of the same level, or 0
  size_t size() const { return count_; }

  void KeyOf(size_t i, std::string* out) const;
  uint32_t EntryPage(size_t i) const;
  uint8_t EntrySlot(size_t i) const;
  uint32_t Child(size_t i) const;  // node pages only
  // Entry i compared with `key` (as std::string::compare: negative, zero or positive).
  int CompareKey(size_t i, const std::string& key) const;
  // Entry i orders before `e` (IndexEntry's order: key, then row).
  bool Below(size_t i, const IndexEntry& e) const;
  bool SameRow(size_t i, const IndexEntry& e) const;
  // The first entry not below `e`, as std::lower_bound over the decoded entries finds it.
  size_t LowerBound(const IndexEntry& e) const;
  // The first entry whose key is not below `key`, as a walk from the first entry finds it
  // (also on a page whose entries are out of order); size() when there is none.
  size_t FirstKeyNotBelow(const std::string& key) const;

  // The page with the leaf entry `e` put at position `pos`, byte for byte as EncodeTo writes
  // the decoded page with that entry inserted. `*used` gets the bytes the entries then take.
  // False (nothing written) when they do not fit a page of `page_size`.
  bool EncodeWithInserted(size_t pos, const IndexEntry& e, size_t page_size, std::string* out,
                          size_t* used) const;
  // The same with the entry at `pos` taken out; false when it is the only one.
  bool EncodeWithRemoved(size_t pos, size_t page_size, std::string* out, size_t* used) const;
  // Makes this the view of `bytes`, which EncodeWithInserted(pos, e, ...) wrote from it. Where
  // the first entry and the prefix stayed, the entries only moved and their ends are shifted
  // here; otherwise the page is opened afresh. A bulk insert edits one leaf many times in a
  // row, and finding every entry's end again is most of what each edit would cost.
  bool FollowInserted(size_t pos, const IndexEntry& e, const std::string& bytes);
  // The same for `bytes` that EncodeWithRemoved(pos, ...) wrote from this view: an update
  // takes an entry out of a leaf and then asks whether the leaf still holds its key.
  bool FollowRemoved(size_t pos, const std::string& bytes);

  // The leaf entry `e` put at `pos` into the very bytes the view reads, changed where they lie:
  // only the entries after `pos` move. A bulk insert edits the same leaves again and again, and
  // writing a whole new page for every entry (then copying it into the save) was most of what
  // each edit cost. Taken only where the outcome is byte for byte what EncodeWithInserted
  // writes: the first entry and the shared prefix stay, the page is laid out as the encoder
  // lays one out (the header as it writes it, nothing but zeros past the entries) and the
  // entries fit. `*used` gets the bytes the entries then take.
  bool CanInsertInPlace(size_t pos, const IndexEntry& e, size_t page_size, size_t* used) const;
  // Makes the change CanInsertInPlace allowed; `bytes` is the string the view was opened on.
  // The view then reads the changed page.
  void InsertInPlace(size_t pos, const IndexEntry& e, std::string* bytes);
  // The bytes the view reads.
  const std::string* bytes() const { return bytes_; }
  // Makes the view read `same`, a copy of the bytes it reads (which may then go).
  void ReadCopy(const std::string& same) { bytes_ = &same; }

 private:
  // An entry's key lies in two parts: the first key's shared prefix (not for the first entry)
  // and the entry's own stored bytes.
  struct Key {
    const char* head = nullptr;
    size_t head_size = 0;
    const char* rest = nullptr;
    size_t rest_size = 0;
    size_t size() const { return head_size + rest_size; }
    char at(size_t j) const { return j < head_size ? head[j] : rest[j - head_size]; }
  };
  struct Entry {
    Key key;
    uint32_t page = 0;
    uint8_t slot = 0;
  };
  Key KeyAt(size_t i) const;
  // Entry i's own stored bytes (i > 0: after the prefix) compared with the rest of a key past
  // the prefix, as CompareKey compares the whole keys once their prefixes are the same.
  int CompareOwnBytes(size_t i, const char* rest_of_key, size_t rest_of_key_size) const;
  // A zeroed leaf page with this page's header and the given prefix.
  void StartLeaf(size_t prefix, size_t page_size, std::string* out) const;
  // Writes `count` entries (entry_of(j) for each) with `prefix` as EncodeTo would.
  template <typename EntryOf>
  bool WriteLeaf(size_t count, size_t prefix, const EntryOf& entry_of, size_t page_size,
                 std::string* out, size_t* used) const;
  // The entry map `map` into `out`: the bits up to `keep` stay, those above `above` move by
  // `shift`, and bit `set` (when not 0) is set.
  static void MoveMapBits(const char* map, size_t keep, size_t above, long shift, size_t set,
                          char* out);
  // In the entry map `map`: the bits above `split` move up by `by`, and bit split + by is set.
  // None is set above bit `top` afterwards.
  static void ShiftMapBitsUp(char* map, size_t split, size_t by, size_t top);
  // EncodeWithInserted when the first entry and the prefix stay: the stored bytes move as
  // they are.
  bool SpliceInserted(size_t pos, const IndexEntry& e, size_t page_size, std::string* out,
                      size_t* used) const;
  size_t PointerAt(size_t i) const { return ends_[i] - pointer_size_; }
  // The prefix the keys share once `e` is put at `pos` (as the encoder finds it).
  size_t PrefixWithInserted(size_t pos, const IndexEntry& e) const;
  // Whether the page is laid out as the encoder lays one out (see CanInsertInPlace); worked
  // out once per page opened.
  bool LaidOutAsEncoded() const;
  // Entry i's key compared with entry i + 1's (as CompareKey).
  int OrderOfNext(size_t i) const;
  // Whether no key is below the one before it: FirstKeyNotBelow then halves instead of
  // walking. Worked out once per page opened, and kept through the edits of one entry (a
  // handle keeps the views of the leaves its saves edit).
  bool KeysInOrder() const;
  // After an entry was put in at `pos`: what is known of the order stays known.
  void KeepOrderKnownAround(size_t pos);

  const std::string* bytes_ = nullptr;
  bool leaf_ = true;
  uint32_t table_page_ = 0;
  uint32_t prev_ = 0;
  uint32_t next_ = 0;
  uint32_t tail_ = 0;
  uint8_t level_ = 0;
  size_t prefix_ = 0;        // as stored: bytes of the first key the other entries leave out
  size_t pointer_size_ = 0;  // row pointer, and child page on a node
  // Where each entry ends in the page. An entry takes 4 bytes at least, so a page's entry
  // area holds fewer than kMostEntries; Open gathers a word of the entry map (64 ends at most)
  // before it counts them, hence the room past that.
  static constexpr size_t kMostEntries = 1024;
  std::array<uint16_t, kMostEntries + 64> ends_;
  size_t count_ = 0;
  // LaidOutAsEncoded's answer: 0 not yet known, 1 no, 2 yes.
  mutable uint8_t as_encoded_ = 0;
  // KeysInOrder's answer, the same way.
  mutable uint8_t in_order_ = 0;
};

}  // namespace jet
