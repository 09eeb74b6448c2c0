// An insertion-ordered map whose text keys are folded (toUpperCaseNormalizedGreek) before they
// are stored or looked up, remembering the spelling of the latest set of each key.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/folding.h"

namespace kuv {

template <class V>
class CaseInsensitiveMap {
public:
    using Entry = std::pair<std::u16string, V>;  // (folded key, value)

    CaseInsensitiveMap() = default;
    CaseInsensitiveMap(std::initializer_list<std::pair<std::u16string, V>> init) {
        for (auto& [k, v] : init) set(k, v);
    }
    virtual ~CaseInsensitiveMap() = default;

    void set(std::u16string_view key, V value) {
        std::u16string folded = toUpperCaseNormalizedGreek(key);
        originalKey_[folded] = std::u16string(key);
        auto it = index_.find(folded);
        if (it != index_.end()) {
            entries_[it->second].second = std::move(value);
        } else {
            index_.emplace(folded, entries_.size());
            entries_.emplace_back(std::move(folded), std::move(value));
        }
    }

    // Returns nullptr when there is no entry.
    V* get(std::u16string_view key) { return getFolded(toUpperCaseNormalizedGreek(key)); }
    const V* get(std::u16string_view key) const { return getFolded(toUpperCaseNormalizedGreek(key)); }
    bool has(std::u16string_view key) const { return index_.count(toUpperCaseNormalizedGreek(key)) != 0; }

    // Lookups by a key the caller has already folded (hot paths fold once).
    V* getFolded(const std::u16string& folded) {
        auto it = index_.find(folded);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }
    const V* getFolded(const std::u16string& folded) const {
        auto it = index_.find(folded);
        return it == index_.end() ? nullptr : &entries_[it->second].second;
    }

    bool erase(std::u16string_view key) {  // `delete` is a C++ keyword
        std::u16string folded = toUpperCaseNormalizedGreek(key);
        auto it = index_.find(folded);
        if (it == index_.end()) return false;
        const size_t pos = it->second;
        entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
        index_.erase(it);
        for (auto& [k, i] : index_)
            if (i > pos) --i;
        originalKey_.erase(folded);
        return true;
    }

    // The spelling given to the latest set of a folded key; the folded key itself if unknown.
    std::u16string originalKey(const std::u16string& folded) const {
        auto it = originalKey_.find(folded);
        return it == originalKey_.end() ? folded : it->second;
    }

    size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    auto begin() { return entries_.begin(); }
    auto end() { return entries_.end(); }
    auto begin() const { return entries_.begin(); }
    auto end() const { return entries_.end(); }

private:
    std::vector<Entry> entries_;
    std::unordered_map<std::u16string, size_t> index_;
    std::unordered_map<std::u16string, std::u16string> originalKey_;
};

}  // namespace kuv
