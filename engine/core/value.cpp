#include "core/value.h"

#include "core/arithmetic.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace kuv {

namespace detail {
const KUVType numberTypes[2] = {KUVType(TypeKind::Integer), KUVType(TypeKind::Real)};
const KUVType stringType(TypeKind::String);
const KUVType booleanType(TypeKind::Boolean);
const KUVType voidType(TypeKind::Void);
const KUVType functionType(TypeKind::Function);
const KUVType procedureType(TypeKind::Procedure);
void throwNotFinite() { throw KUVError(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα."); }
}  // namespace detail

namespace {
const KUVType& kIntegerType = detail::numberTypes[0];
const KUVType& kRealType = detail::numberTypes[1];
const KUVType& kStringType = detail::stringType;
const KUVType& kBooleanType = detail::booleanType;

std::u16string ascii(std::string_view s) { return std::u16string(s.begin(), s.end()); }

[[noreturn]] void notDefined(const char* operation, const Value& v) {
    throw KUVError(u"Program error: Operation " + ascii(operation) + u" is not defined for " +
                   printType(v.type()));
}

// A pointer comparison, no load: the hot test of every arithmetic and comparison.
inline bool numeric(const Value& v) { return v.type() == &kIntegerType || v.type() == &kRealType; }

inline void requireNumbers(const char* operation, const Value& left, const Value& right) {
    if (!numeric(left)) [[unlikely]] notDefined(operation, left);
    if (!numeric(right)) [[unlikely]] notDefined(operation, right);
}

inline Number num(const Value& v) { return {v.number(), v.type()}; }
inline Value valueOf(Number n) { return Value(n.type, n.value); }

bool isScalarComparable(const Value& v) {
    if (v.isNone()) return false;
    switch (v.kind()) {
        case TypeKind::Integer:
        case TypeKind::Real:
        case TypeKind::String:
        case TypeKind::Boolean: return true;
        default: return false;
    }
}
}  // namespace

Value KUVString::make(std::u16string v) { return Value(&kStringType, Ref<RefCounted>(new StringObject(std::move(v)))); }


// ---- Type descriptors ------------------------------------------------------------------------

const std::vector<const KUVType*>& KUVType::promotable() const {
    static const std::vector<const KUVType*> none;
    static const std::vector<const KUVType*> toReal{&kRealType};
    return this == &kIntegerType ? toReal : none;
}

bool KUVType::hasOperation(Operation op) const {
    switch (kind) {
        case TypeKind::Integer: return true;
        case TypeKind::Real: return op != Operation::IntegerDivide && op != Operation::Mod && op != Operation::Serialize;
        case TypeKind::String:
            switch (op) {
                case Operation::Equals:
                case Operation::NotEquals:
                case Operation::LessThan:
                case Operation::GreaterThan:
                case Operation::LessEqualsThan:
                case Operation::GreaterEqualsThan:
                case Operation::Print: return true;
                default: return false;
            }
        case TypeKind::Boolean: return op == Operation::Equals || op == Operation::NotEquals || op == Operation::Print;
        // Arrays, void and callables only have `print`, and it fails: they never reach ΓΡΑΨΕ
        // (canBeWritten keeps them out).
        case TypeKind::Array:
        case TypeKind::Void:
        case TypeKind::Function:
        case TypeKind::Procedure: return op == Operation::Print;
    }
    return false;
}

// ---- Value operations ------------------------------------------------------------------------

Value Value::add(const Value& right) const {
    requireNumbers("add", *this, right);
    return valueOf(arithmetic::add(num(*this), num(right)));
}

Value Value::subtract(const Value& right) const {
    requireNumbers("subtract", *this, right);
    return valueOf(arithmetic::subtract(num(*this), num(right)));
}

Value Value::multiply(const Value& right) const {
    requireNumbers("multiply", *this, right);
    return valueOf(arithmetic::multiply(num(*this), num(right)));
}

Value Value::divide(const Value& right) const {
    requireNumbers("divide", *this, right);
    return valueOf(arithmetic::divide(num(*this), num(right)));
}

Value Value::integerDivide(const Value& right) const {
    if (type_ != &kIntegerType) notDefined("integerDivide", *this);
    if (!numeric(right)) notDefined("integerDivide", right);
    return valueOf(arithmetic::integerDivide(num(*this), num(right)));
}

Value Value::mod(const Value& right) const {
    if (type_ != &kIntegerType) notDefined("mod", *this);
    if (!numeric(right)) notDefined("mod", right);
    return valueOf(arithmetic::mod(num(*this), num(right)));
}

Value Value::exponent(const Value& right) const {
    requireNumbers("exponent", *this, right);
    return valueOf(arithmetic::exponent(num(*this), num(right)));
}

bool Value::equals(const Value& right) const {
    if (numeric(*this) && numeric(right)) return arithmetic::equal(number_, right.number_);
    if (!isScalarComparable(*this)) notDefined("equals", *this);
    if (!isScalarComparable(right)) notDefined("equals", right);
    if (type_ != right.type_) return false;  // a number against a text or a truth value
    if (type_ == &kStringType) return string() == right.string();
    return boolean_ == right.boolean_;
}

bool Value::notEquals(const Value& right) const { return !equals(right); }

namespace {
// -1, 0, 1 for ordered operands; 2 when either number is not-a-number (every ordering test is
// then false).
int order(const char* operation, const Value& left, const Value& right) {
    if (left.isNumber() && right.isNumber()) {
        double a = left.number(), b = right.number();
        if (a < b) return -1;
        if (a > b) return 1;
        if (a == b) return 0;
        return 2;
    }
    if (!left.isNone() && left.type() == &kStringType && !right.isNone() && right.type() == &kStringType) {
        // char16_t is unsigned, so this is the code-unit order with a proper prefix first.
        int c = left.string().compare(right.string());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (left.isNone() || !left.type()->hasOperation(Operation::LessThan)) notDefined(operation, left);
    notDefined(operation, right);
}
}  // namespace

// Numbers first, inline: NaN makes every ordering test false by itself.
bool Value::lessThan(const Value& right) const {
    if (numeric(*this) && numeric(right)) return arithmetic::less(number_, right.number_);
    return order("lessThan", *this, right) == -1;
}
bool Value::greaterThan(const Value& right) const {
    if (numeric(*this) && numeric(right)) return arithmetic::greater(number_, right.number_);
    return order("greaterThan", *this, right) == 1;
}
bool Value::lessEqualsThan(const Value& right) const {
    if (numeric(*this) && numeric(right)) return arithmetic::lessEqual(number_, right.number_);
    int c = order("lessEqualsThan", *this, right);
    return c == -1 || c == 0;
}
bool Value::greaterEqualsThan(const Value& right) const {
    if (numeric(*this) && numeric(right)) return arithmetic::greaterEqual(number_, right.number_);
    int c = order("greaterEqualsThan", *this, right);
    return c == 1 || c == 0;
}

Value Value::unaryPlus() const {
    if (!numeric(*this)) notDefined("unaryPlus", *this);
    return valueOf(arithmetic::plus(num(*this)));
}

Value Value::unaryMinus() const {
    if (!numeric(*this)) notDefined("unaryMinus", *this);
    return valueOf(arithmetic::minus(num(*this)));
}

Value Value::promote(const KUVType* to) const {
    if (to == type_) return *this;
    if (type_ == &kIntegerType && to == &kRealType) return KUVReal::make(number_);
    throw KUVError(u"Program error: Cannot promote " + printType(type_) + u" to " + printType(to));
}

std::u16string Value::print() const {
    if (isNone()) throw KUVError(u"Program error: Cannot print a missing value");
    switch (kind()) {
        case TypeKind::Integer:
        case TypeKind::Real: return printNumber(number_);
        case TypeKind::String: return string();
        case TypeKind::Boolean: return boolean_ ? u"ΑΛΗΘΗΣ" : u"ΨΕΥΔΗΣ";
        case TypeKind::Array: throw KUVError(u"Program error: Cannot print array");
        case TypeKind::Void: throw KUVError(u"Program error: Cannot print void");
        case TypeKind::Function: throw KUVError(u"Program error: Cannot print function");
        case TypeKind::Procedure: throw KUVError(u"Program error: Cannot print procedure");
    }
    throw KUVError(u"Program error: Cannot print value");
}

// ---- Number printing -------------------------------------------------------------------------

std::u16string printNumber(double v) {
    if (std::isnan(v)) return u"NaN";
    if (std::isinf(v)) return v < 0 ? u"-Infinity" : u"Infinity";
    if (v == 0) return u"0";  // and -0
    std::u16string out;
    if (v < 0) {
        out.push_back(u'-');
        v = -v;
    }
    // The shortest digits that read back as the same double (nearest, ties to even), in the
    // form d[.ddd]e±x; then laid out with n, the position of the decimal point.
    char buf[40];
#if defined(__cpp_lib_to_chars)
    auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    const char* end = res.ptr;
#else
    // Standard libraries without floating-point to_chars (the WebAssembly build's): the
    // correctly rounded 15-, 16- or 17-digit form, whichever first reads back as v, is the
    // shortest, since every decimal of at most 15 digits survives a trip through a double.
    // Subnormals carry fewer digits than that, so for them the search starts at one digit.
    int length = 0;
    for (int precision = v < std::numeric_limits<double>::min() ? 0 : 14; precision <= 16; ++precision) {
        length = std::snprintf(buf, sizeof buf, "%.*e", precision, v);
        if (std::strtod(buf, nullptr) == v) break;
    }
    const char* end = buf + length;
    {
        // Drop the trailing zeros of the mantissa ("1.500000000000000e+00" → "1.5e+00").
        char* e = std::find(buf, buf + length, 'e');
        char* last = e;
        while (last > buf + 2 && last[-1] == '0') --last;
        if (last == buf + 2) --last;  // no digit left after the point: drop the point too
        std::memmove(last, e, static_cast<size_t>(buf + length - e));
        end = last + (buf + length - e);
    }
#endif
    const char* e = std::find(static_cast<const char*>(buf), end, 'e');
    std::string digits(1, buf[0]);
    if (buf + 1 < e && buf[1] == '.') digits.append(buf + 2, static_cast<size_t>(e - (buf + 2)));
    bool negativeExponent = e[1] == '-';
    int exponent10 = 0;
    for (const char* c = e + 2; c < end; ++c) exponent10 = exponent10 * 10 + (*c - '0');
    if (negativeExponent) exponent10 = -exponent10;
    const int k = static_cast<int>(digits.size());
    const int n = exponent10 + 1;

    auto append = [&out](std::string_view s) { out.append(s.begin(), s.end()); };
    if (k <= n && n <= 21) {
        append(digits);
        out.append(static_cast<size_t>(n - k), u'0');
    } else if (0 < n && n <= 21) {
        append(std::string_view(digits).substr(0, static_cast<size_t>(n)));
        out.push_back(u'.');
        append(std::string_view(digits).substr(static_cast<size_t>(n)));
    } else if (-6 < n && n <= 0) {
        append("0.");
        out.append(static_cast<size_t>(-n), u'0');
        append(digits);
    } else {
        out.push_back(static_cast<char16_t>(digits[0]));
        if (k > 1) {
            out.push_back(u'.');
            append(std::string_view(digits).substr(1));
        }
        out.push_back(u'e');
        out.push_back(n - 1 >= 0 ? u'+' : u'-');
        append(std::to_string(std::abs(n - 1)));
    }
    return out;
}

// ---- Array cell storage ----------------------------------------------------------------------
//
// Cells live in one of two places, never both:
//  - the block: a flat row-major vector covering indexes 1..extent of every dimension. It starts
//    empty and grows (doubling an extent, or jumping to the declared size when that is small)
//    whenever a write falls just outside it, provided it stays at most kBlockLimit cells and at
//    most kBlockSlack times the cells written (or kFreeBlock cells, whichever is more). So the
//    usual dense use, ΓΛΩΣΣΑ arrays and Ψευδογλώσσα arrays declared 2147483647 alike, costs one
//    multiply-add per dimension and one load;
//  - the nested storage: one sparse index per dimension (first index → next level → … → cell)
//    for cells the block may not cover: scattered huge indexes, indexes below 1 or beyond the
//    declared sizes (the storage never rejects an index; the machine checks them first).
//    When the block grows it takes over the nested cells that now fall inside it.
// Memory therefore stays proportional to the cells written, whatever the declared sizes.

namespace {
constexpr uint64_t kBlockLimit = uint64_t(1) << 20;
constexpr uint64_t kFreeBlock = 4096;
constexpr uint64_t kBlockSlack = 4;

// A sparse map from int64 keys to T, in pages of 16 slots: pages of small keys hang off a short
// directly indexed table, the others off a hash map, with the last page looked up remembered
// for runs of nearby keys. Only cells the dense block does not cover come here, so the pages
// are small to keep scattered cells cheap.
template <class T>
class SparseIndex {
public:
    static constexpr int kPageBits = 4;
    static constexpr int64_t kPageSize = int64_t(1) << kPageBits;
    static constexpr int64_t kDirectPages = 64;  // keys 0..1023

    struct Page {
        std::array<T, kPageSize> slots{};
        uint32_t used = 0;  // bit i set: slot i holds something
    };

    SparseIndex() = default;
    SparseIndex(const SparseIndex&) = delete;
    SparseIndex& operator=(const SparseIndex&) = delete;

    T* find(int64_t key) const {
        Page* p = page(key >> kPageBits);
        if (!p) return nullptr;
        unsigned slot = static_cast<unsigned>(key & (kPageSize - 1));
        return (p->used >> slot & 1u) ? &p->slots[slot] : nullptr;
    }

    // The slot for `key`, made present; `fresh` tells whether it was empty before.
    T& insert(int64_t key, bool& fresh) {
        Page& p = pageFor(key >> kPageBits);
        unsigned slot = static_cast<unsigned>(key & (kPageSize - 1));
        fresh = !(p.used >> slot & 1u);
        if (fresh) {
            p.used |= 1u << slot;
            ++count_;
        }
        return p.slots[slot];
    }

    bool erase(int64_t key) {
        Page* p = page(key >> kPageBits);
        if (!p) return false;
        unsigned slot = static_cast<unsigned>(key & (kPageSize - 1));
        if (!(p->used >> slot & 1u)) return false;
        p->used &= ~(1u << slot);
        p->slots[slot] = T{};
        --count_;
        return true;
    }

    size_t size() const { return count_; }

    // f(key, const T&) for every present key, ascending.
    template <class F>
    void forEach(F&& f) const {
        std::vector<std::pair<int64_t, const Page*>> far;
        if (far_) {
            far.reserve(far_->size());
            for (const auto& [k, p] : *far_) far.emplace_back(k, p.get());
            std::sort(far.begin(), far.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        }
        auto visit = [&f](int64_t pageKey, const Page& p) {
            for (uint32_t bits = p.used; bits != 0; bits &= bits - 1) {
                int slot = std::countr_zero(bits);
                f(pageKey * kPageSize + slot, p.slots[static_cast<size_t>(slot)]);
            }
        };
        size_t i = 0;
        for (; i < far.size() && far[i].first < 0; ++i) visit(far[i].first, *far[i].second);
        for (size_t d = 0; d < direct_.size(); ++d)
            if (direct_[d]) visit(static_cast<int64_t>(d), *direct_[d]);
        for (; i < far.size(); ++i) visit(far[i].first, *far[i].second);
    }

    // A copy whose slots are made by copySlot(const T&) -> T.
    template <class CopySlot>
    void copyFrom(const SparseIndex& other, CopySlot&& copySlot) {
        auto copyPage = [&copySlot](const Page& p) {
            auto q = std::make_unique<Page>();
            q->used = p.used;
            for (uint32_t bits = p.used; bits != 0; bits &= bits - 1) {
                auto slot = static_cast<size_t>(std::countr_zero(bits));
                q->slots[slot] = copySlot(p.slots[slot]);
            }
            return q;
        };
        direct_.resize(other.direct_.size());
        for (size_t d = 0; d < other.direct_.size(); ++d)
            if (other.direct_[d]) direct_[d] = copyPage(*other.direct_[d]);
        if (other.far_) {
            far_ = std::make_unique<FarPages>();
            for (const auto& [k, p] : *other.far_) (*far_)[k] = copyPage(*p);
        }
        count_ = other.count_;
    }

    // Bytes held by the index, plus slotBytes(const T&) for every present slot.
    template <class SlotBytes>
    size_t bytes(SlotBytes&& slotBytes) const {
        size_t total = direct_.capacity() * sizeof(direct_[0]);
        auto pageBytes = [&](const Page& p) {
            size_t n = sizeof(Page);
            for (uint32_t bits = p.used; bits != 0; bits &= bits - 1)
                n += slotBytes(p.slots[static_cast<size_t>(std::countr_zero(bits))]);
            return n;
        };
        for (const auto& p : direct_)
            if (p) total += pageBytes(*p);
        if (far_) {
            total += sizeof(FarPages) + far_->bucket_count() * sizeof(void*);
            for (const auto& [k, p] : *far_) total += 4 * sizeof(void*) + pageBytes(*p);  // node + page
        }
        return total;
    }

private:
    using FarPages = std::unordered_map<int64_t, std::unique_ptr<Page>>;

    Page* page(int64_t pageKey) const {
        if (pageKey >= 0 && pageKey < kDirectPages)
            return static_cast<uint64_t>(pageKey) < direct_.size() ? direct_[static_cast<size_t>(pageKey)].get() : nullptr;
        if (!far_) return nullptr;
        if (cachedPage_ && cachedKey_ == pageKey) return cachedPage_;
        auto it = far_->find(pageKey);
        if (it == far_->end()) return nullptr;
        cachedKey_ = pageKey;
        cachedPage_ = it->second.get();
        return cachedPage_;
    }

    Page& pageFor(int64_t pageKey) {
        if (pageKey >= 0 && pageKey < kDirectPages) {
            auto index = static_cast<size_t>(pageKey);
            if (index >= direct_.size()) direct_.resize(index + 1);  // vector growth is geometric
            auto& slot = direct_[index];
            if (!slot) slot = std::make_unique<Page>();
            return *slot;
        }
        if (Page* p = page(pageKey)) return *p;
        if (!far_) far_ = std::make_unique<FarPages>();
        auto& slot = (*far_)[pageKey];
        slot = std::make_unique<Page>();
        cachedKey_ = pageKey;
        cachedPage_ = slot.get();
        return *slot;
    }

    std::vector<std::unique_ptr<Page>> direct_;
    std::unique_ptr<FarPages> far_;
    mutable int64_t cachedKey_ = 0;
    mutable Page* cachedPage_ = nullptr;  // pages are never freed before the index, so this stays valid
    size_t count_ = 0;
};

// One dimension of the nested layout: the last dimension holds cells, the others hold the
// levels of the next dimension.
struct Level {
    SparseIndex<Value> cells;
    SparseIndex<std::unique_ptr<Level>> next;
};

size_t levelBytes(const Level& level) {
    return sizeof(Level) + level.cells.bytes([](const Value&) { return size_t(0); }) +
           level.next.bytes([](const std::unique_ptr<Level>& l) { return levelBytes(*l); });
}

Value copyCell(const Value& v) { return deepCopy(v); }

std::unique_ptr<Level> copyLevel(const Level& level) {
    auto copy = std::make_unique<Level>();
    copy->cells.copyFrom(level.cells, copyCell);
    copy->next.copyFrom(level.next, [](const std::unique_ptr<Level>& l) { return copyLevel(*l); });
    return copy;
}
}  // namespace

// The nested layout.
// The nested layout.
struct ArrayObject::Storage {
    size_t dims = 0;
    Level root;
    size_t count = 0;

    explicit Storage(size_t d) : dims(d) {}

    const Value* find(std::span<const int64_t> keys) const {
        const Level* level = &root;
        for (size_t i = 0; i + 1 < dims; ++i) {
            const std::unique_ptr<Level>* child = level->next.find(keys[i]);
            if (!child) return nullptr;
            level = child->get();
        }
        return level->cells.find(keys[dims - 1]);
    }

    void erase(std::span<const int64_t> keys) {
        Level* level = &root;
        for (size_t i = 0; level && i + 1 < dims; ++i) {
            std::unique_ptr<Level>* child = level->next.find(keys[i]);
            level = child ? child->get() : nullptr;
        }
        if (level && level->cells.erase(keys[dims - 1])) --count;
    }

    void store(std::span<const int64_t> keys, Value value) {
        Level* level = &root;
        bool fresh = false;
        for (size_t i = 0; i + 1 < dims; ++i) {
            std::unique_ptr<Level>& child = level->next.insert(keys[i], fresh);
            if (!child) child = std::make_unique<Level>();
            level = child.get();
        }
        Value& cell = level->cells.insert(keys[dims - 1], fresh);
        cell = std::move(value);
        if (fresh) ++count;
    }

    // f(keys, Value&) for every cell, ascending: every level is ascending and the walk is depth
    // first.
    template <class F>
    void forEach(F&& f) {
        if (dims == 0) return;
        std::vector<int64_t> keys(dims);
        auto walk = [&](auto&& self, Level& level, size_t depth) -> void {
            if (depth + 1 == dims) {
                level.cells.forEach([&](int64_t key, const Value& v) {
                    keys[depth] = key;
                    f(std::span<const int64_t>(keys), const_cast<Value&>(v));
                });
            } else {
                level.next.forEach([&](int64_t key, const std::unique_ptr<Level>& child) {
                    keys[depth] = key;
                    self(self, *child, depth + 1);
                });
            }
        };
        walk(walk, root, 0);
    }
};

namespace {
[[noreturn]] void wrongIndexCount() { throw KUVError(u"Program error: Wrong number of array indexes"); }

// Row-major strides for the extents.
template <class Shape>
void setStrides(Shape& shape) {
    int64_t stride = 1;
    for (size_t i = shape.size(); i-- > 0;) {
        shape[i].stride = stride;
        stride *= static_cast<int64_t>(shape[i].extent);
    }
}
}  // namespace

ArrayObject::ArrayObject(TypeRef type) : type_(std::move(type)), blockShape_(type_->dimensionLength.size(), {0, 0}) {
    if (blockShape_.empty()) block_.resize(1);  // no dimensions: the one cell is always in the block
    isArrayObject = true;
    refreshView();
}

void ArrayObject::refreshView() {
    view_ = {block_.data(), 0, 0, 0};
    if (blockShape_.size() == 1) view_.extent1 = blockShape_[0].extent;
    if (blockShape_.size() == 2) {
        view_.rows2 = blockShape_[0].extent;
        view_.columns2 = blockShape_[1].extent;
    }
}

ArrayObject::~ArrayObject() = default;

const Value* ArrayObject::getValueSlow(std::span<const int64_t> keys) const {
    if (keys.size() != dimensions()) wrongIndexCount();
    return storage_ ? storage_->find(keys) : nullptr;
}

void ArrayObject::changeValueSlow(std::span<const int64_t> keys, Value value) {
    if (keys.size() != dimensions()) wrongIndexCount();
    if (value.isNone()) {
        if (storage_) storage_->erase(keys);
        return;
    }
    if (growBlockFor(keys)) {
        changeValue(keys, std::move(value));  // now inside the block
        return;
    }
    if (!storage_) storage_ = std::make_unique<Storage>(dimensions());
    storage_->store(keys, std::move(value));
}

// Extends the block to cover keys when it stays dense enough; moves the cells it then covers
// (from the old block and from the nested storage) into the new block.
bool ArrayObject::growBlockFor(std::span<const int64_t> keys) {
    const std::vector<double>& declared = type_->dimensionLength;
    // When every declared size is usable and small, the block may as well be the whole array.
    uint64_t declaredTotal = 1;
    for (double d : declared) {
        if (!(d >= 1 && d <= static_cast<double>(kFreeBlock) && d == std::floor(d)) ||
            (declaredTotal *= static_cast<uint64_t>(d)) > kFreeBlock) {
            declaredTotal = 0;
            break;
        }
    }
    // The extent dimension i needs to cover 0-based index k.
    auto extentFor = [&](size_t i, uint64_t k) {
        uint64_t extent = blockShape_[i].extent;
        if (k < extent) return extent;
        if (declaredTotal != 0 && k < static_cast<uint64_t>(declared[i])) return static_cast<uint64_t>(declared[i]);
        extent = std::max(extent * 2, std::bit_ceil(k + 1));
        // No further than the declared size when that covers the index.
        double d = declared[i];
        if (d >= static_cast<double>(k + 1) && d < static_cast<double>(extent)) extent = static_cast<uint64_t>(d);
        return extent;
    };
    // Checked first without allocating: most refusals come from scattered writes.
    uint64_t total = 1;
    for (size_t i = 0; i < blockShape_.size(); ++i) {
        uint64_t k = static_cast<uint64_t>(keys[i]) - 1;
        if (k >= kBlockLimit) return false;
        total *= extentFor(i, k);  // each factor <= 2^20 and the running total <= 2^20: no overflow
        if (total > kBlockLimit) return false;
    }
    if (total > std::max<uint64_t>(kFreeBlock, kBlockSlack * (cellCount() + 1))) return false;
    std::vector<BlockDimension> shape = blockShape_;
    for (size_t i = 0; i < shape.size(); ++i) shape[i].extent = extentFor(i, static_cast<uint64_t>(keys[i]) - 1);
    setStrides(shape);

    std::vector<Value> cells(static_cast<size_t>(total));
    auto newIndex = [&shape](std::span<const int64_t> k) {
        int64_t flat = 0;
        for (size_t i = 0; i < k.size(); ++i) {
            uint64_t z = static_cast<uint64_t>(k[i]) - 1;
            if (z >= shape[i].extent) return int64_t(-1);
            flat += static_cast<int64_t>(z) * shape[i].stride;
        }
        return flat;
    };
    std::vector<int64_t> oldKeys(shape.size());
    for (size_t i = 0; i < block_.size(); ++i) {
        if (block_[i].isNone()) continue;
        auto flat = static_cast<int64_t>(i);
        for (size_t d = 0; d < shape.size(); ++d) {
            oldKeys[d] = flat / blockShape_[d].stride + 1;
            flat %= blockShape_[d].stride;
        }
        cells[static_cast<size_t>(newIndex(oldKeys))] = std::move(block_[i]);
    }
    if (storage_ && storage_->count != 0) {
        std::vector<std::vector<int64_t>> moved;
        storage_->forEach([&](std::span<const int64_t> k, Value& v) {
            int64_t flat = newIndex(k);
            if (flat < 0) return;
            cells[static_cast<size_t>(flat)] = std::move(v);
            moved.emplace_back(k.begin(), k.end());
        });
        for (const auto& k : moved) storage_->erase(k);
        blockCount_ += moved.size();
    }
    block_ = std::move(cells);
    blockShape_ = std::move(shape);
    refreshView();
    return true;
}

size_t ArrayObject::cellCount() const { return blockCount_ + (storage_ ? storage_->count : 0); }

size_t ArrayObject::storageBytes() const {
    size_t total = blockShape_.capacity() * sizeof(BlockDimension) + block_.capacity() * sizeof(Value);
    if (storage_) total += sizeof(Storage) - sizeof(Level) + levelBytes(storage_->root);
    return total;
}

void ArrayObject::forEachCell(const std::function<void(std::span<const int64_t> keys, const Value& v)>& f) const {
    const size_t dims = dimensions();
    std::vector<int64_t> keys(dims);
    auto forEachInBlock = [&](auto&& g) {
        for (size_t i = 0; i < block_.size(); ++i) {
            if (block_[i].isNone()) continue;
            auto flat = static_cast<int64_t>(i);
            for (size_t d = 0; d < dims; ++d) {
                keys[d] = flat / blockShape_[d].stride + 1;
                flat %= blockShape_[d].stride;
            }
            g(std::span<const int64_t>(keys), block_[i]);
        }
    };
    const size_t nestedCount = storage_ ? storage_->count : 0;
    if (nestedCount == 0) {
        forEachInBlock(f);
        return;
    }
    // The sparse storage holds cells outside the block, whose keys ascend by key, not by index:
    // a fraction's key (its bit pattern) lies above every whole number's. Merge and order by the
    // indexes themselves.
    std::vector<std::pair<std::vector<int64_t>, const Value*>> all;
    all.reserve(cellCount());
    auto collect = [&](std::span<const int64_t> k, const Value& v) { all.emplace_back(std::vector<int64_t>(k.begin(), k.end()), &v); };
    forEachInBlock(collect);
    storage_->forEach(collect);
    std::sort(all.begin(), all.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.first.begin(), a.first.end(), b.first.begin(), b.first.end(),
                                            [](int64_t x, int64_t y) { return arrayCellIndex(x) < arrayCellIndex(y); });
    });
    for (const auto& [k, v] : all) f(k, *v);
}

Ref<ArrayObject> ArrayObject::deepCopy() const {
    Ref<ArrayObject> copy(new ArrayObject(type_));
    copy->blockShape_ = blockShape_;
    // Cells of the languages' arrays are scalars (shared freely); anything else is copied deeply.
    bool scalarCells = !type_->componentType || !type_->componentType->isArrayType();
    if (scalarCells) {
        copy->block_ = block_;
    } else {
        copy->block_.clear();
        copy->block_.reserve(block_.size());
        for (const Value& v : block_) copy->block_.push_back(kuv::deepCopy(v));
    }
    copy->blockCount_ = blockCount_;
    copy->refreshView();
    if (storage_) {
        copy->storage_ = std::make_unique<Storage>(storage_->dims);
        copy->storage_->root.cells.copyFrom(storage_->root.cells, copyCell);
        copy->storage_->root.next.copyFrom(storage_->root.next,
                                           [](const std::unique_ptr<Level>& l) { return copyLevel(*l); });
        copy->storage_->count = storage_->count;
    }
    return copy;
}

// ---- Type-level operations -------------------------------------------------------------------

std::u16string printType(const KUVType* type) {
    if (!type) return u"Άγνωστο";
    switch (type->kind) {
        case TypeKind::Integer: return u"Ακέραια";
        case TypeKind::Real: return u"Πραγματική";
        case TypeKind::String: return u"Χαρακτήρες";
        case TypeKind::Boolean: return u"Λογική";
        case TypeKind::Void: return u"Κενό";
        case TypeKind::Function: return u"Συνάρτηση";
        case TypeKind::Procedure: return u"Διαδικασία";
        case TypeKind::Array: {
            size_t n = type->dimensionLength.size();
            return u"Πίνακας από " + printType(type->componentType) + u" " + ascii(std::to_string(n)) +
                   (n == 1 ? u" διάστασης" : u" διαστάσεων");
        }
    }
    return u"Άγνωστο";
}

TypeRef createKUVArray(const KUVType* componentType, std::vector<double> dimensionLength) {
    auto type = std::make_shared<KUVType>(TypeKind::Array);
    type->componentType = componentType;
    type->dimensionLength = std::move(dimensionLength);
    return type;
}

Value createDefaultValue(const TypeRef& arrayType) {
    if (!arrayType || !arrayType->isArrayType()) return Value();
    return Value(arrayType.get(), Ref<RefCounted>(new ArrayObject(arrayType)));
}

bool isKUVArray(const Value& v) { return v.isArray(); }

bool canBeRead(const KUVType* type) {
    return type == &kIntegerType || type == &kRealType || type == &kStringType;
}

bool canBeWritten(const KUVType* type) {
    return type == &kBooleanType || type == &kIntegerType || type == &kRealType || type == &kStringType;
}

Value deepCopy(const Value& v) {
    if (!v.isArray()) return v;  // scalars are immutable; callables are shared on purpose
    return Value(v.type(), Ref<RefCounted>(v.array().deepCopy()));
}

namespace {
bool contains(const std::vector<const KUVType*>& list, const KUVType* type) {
    return std::find(list.begin(), list.end(), type) != list.end();
}

std::u16string typeMismatchText(std::u16string_view templ, const KUVType* left, const KUVType* right) {
    if (templ.empty())
        return u"Περίμενα οι τελεστέοι να είναι του ίδιου τύπου, αλλά έλαβα μη συμβατούς τύπους " + printType(left) +
               u" και " + printType(right);
    static constexpr std::u16string_view kLeft = u"LEFT_TYPE", kRight = u"RIGHT_TYPE";
    std::u16string out;
    for (size_t i = 0; i < templ.size();) {
        if (templ.substr(i, kLeft.size()) == kLeft) {
            out += printType(left);
            i += kLeft.size();
        } else if (templ.substr(i, kRight.size()) == kRight) {
            out += printType(right);
            i += kRight.size();
        } else {
            out.push_back(templ[i++]);
        }
    }
    return out;
}
}  // namespace

// Multitypes are not carried: neither language makes one, so the multitype step has nothing
// to act on.
TypeEqualityResult assertTypeEquality(const TypeEqualityRequest& request) {
    TypeEqualityResult result;
    const KUVType* left = request.left;
    const KUVType* right = request.right;
    static const std::vector<const KUVType*> kNoPromotion;
    const auto& leftList = left ? left->promotable() : kNoPromotion;
    const auto& rightList = right ? right->promotable() : kNoPromotion;

    if (left != right) {
        if (request.allowPromoteLeft && contains(leftList, right)) {
            result.promoteLeft = right;
            left = right;
        } else if (request.allowPromoteRight && contains(rightList, left)) {
            result.promoteRight = left;
            right = left;
        } else if (request.allowPromoteLeft && request.allowPromoteRight && !leftList.empty() && !rightList.empty()) {
            for (const KUVType* t : leftList)
                if (contains(rightList, t)) {
                    result.promoteLeft = result.promoteRight = t;
                    left = right = t;
                }
        }
    }

    bool match;
    if (left && right && left->isArrayType() && right->isArrayType())
        match = left->componentType == right->componentType && left->dimensionLength == right->dimensionLength;
    else
        match = left == right;
    if (!match) throw KUVError(request.node, typeMismatchText(request.message, request.left, request.right));
    return result;
}

}  // namespace kuv
