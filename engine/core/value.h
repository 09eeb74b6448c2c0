// Run-time values and type descriptors of ΓΛΩΣΣΑ and Ψευδογλώσσα.
//
// A type is a descriptor (`KUVType`): one static descriptor per scalar type, compared by
// identity, and one per declared array type (`createKUVArray`). A `Value` is a small value type
// (a type pointer, a number or truth value, and a reference-counted pointer used only by
// strings, arrays and callables), so numbers and booleans never touch the heap.
//
// Every number is an IEEE-754 double. Integers are never range-checked; a real is checked to be
// finite whenever one is made (KUVReal::make raises "Μη πεπερασμένο αριθμητικό αποτέλεσμα.").
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/error.h"

namespace kuv {

enum class TypeKind : uint8_t { Integer, Real, String, Boolean, Array, Void, Function, Procedure };

// Intrusive reference counting for the heap part of values (strings, arrays, callables).
// Single-threaded by design: the engine runs on one thread.
class RefCounted {
public:
    virtual ~RefCounted() = default;
    mutable uint32_t refCount = 0;
    bool isArrayObject = false;  // beside the count: the machine's element path asks it first
};

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(T* p) : p_(p) { retain(); }  // NOLINT: implicit from a fresh object is the common case
    Ref(const Ref& o) : p_(o.p_) { retain(); }
    Ref(Ref&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    template <class U>
    Ref(const Ref<U>& o) : p_(o.get()) { retain(); }
    ~Ref() { release(); }
    // Numbers hold no object: their copies must not leave the loop for this.
    Ref& operator=(const Ref& o) {
        if (p_ != o.p_) [[unlikely]] assign(o.p_);
        return *this;
    }
    Ref& operator=(Ref&& o) noexcept {
        if (p_ || o.p_) [[unlikely]] move(o);
        return *this;
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }

private:
    void retain() const { if (p_) ++p_->refCount; }
    // The last reference's delete is out of line, so copies, moves and destructions of values
    // stay small enough to inline everywhere.
    void release() { if (p_ && --p_->refCount == 0) destroy(p_); p_ = nullptr; }
    [[gnu::noinline]] static void destroy(T* p) { delete p; }
    [[gnu::noinline]] void move(Ref& o) noexcept {
        if (this == &o) return;
        T* p = o.p_;
        o.p_ = nullptr;
        release();
        p_ = p;
    }
    [[gnu::noinline]] void assign(T* p) {
        if (p) ++p->refCount;
        release();
        p_ = p;
    }
    T* p_ = nullptr;
};

class Value;
class KUVType;
using TypeRef = std::shared_ptr<const KUVType>;  // array types are shared by nodes, symbols and values

// Which value operations a type's values have. The type checker allows an operator on a type
// exactly when its values have the matching operation.
enum class Operation : uint8_t {
    Add, Subtract, Multiply, Divide, IntegerDivide, Mod, Exponent,
    Equals, NotEquals, LessThan, GreaterThan, LessEqualsThan, GreaterEqualsThan,
    UnaryPlus, UnaryMinus, Print, Serialize,
};

class KUVType {
public:
    TypeKind kind;
    // Array types only: the scalar type of the cells and the declared size of each dimension
    // (-1 for a dimension whose size was a constant of another type than integer).
    const KUVType* componentType = nullptr;
    std::vector<double> dimensionLength;

    explicit KUVType(TypeKind k) : kind(k) {}
    bool isArrayType() const { return kind == TypeKind::Array; }
    // The types this one may be promoted to: {KUVReal} for KUVInteger, empty otherwise.
    const std::vector<const KUVType*>& promotable() const;
    bool hasOperation(Operation op) const;
};

// The scalar and callable types, one descriptor each. `KUVInteger::type()` is "the class
// KUVInteger"; `KUVInteger::make(3)` makes a value of it. The descriptors and the makers are
// inline: every arithmetic step of a running program makes a number and tests a class.
namespace detail {
// The two number classes side by side (integer, real), so that "is a number" is one compare.
extern const KUVType numberTypes[2];
extern const KUVType stringType, booleanType, voidType, functionType, procedureType;
[[noreturn]] void throwNotFinite();
}  // namespace detail
struct KUVInteger {
    static const KUVType* type() { return &detail::numberTypes[0]; }
    static Value make(double v);
};
struct KUVReal {
    static const KUVType* type() { return &detail::numberTypes[1]; }
    static Value make(double v);  // raises "Μη πεπερασμένο αριθμητικό αποτέλεσμα." unless finite
};
struct KUVString {
    static const KUVType* type() { return &detail::stringType; }
    static Value make(std::u16string v);
};
struct KUVBoolean {
    static const KUVType* type() { return &detail::booleanType; }
    static Value make(bool v);
};
struct KUVVoid {
    static const KUVType* type() { return &detail::voidType; }
    static Value make();
};
struct KUVFunction {
    static const KUVType* type() { return &detail::functionType; }
};
struct KUVProcedure {
    static const KUVType* type() { return &detail::procedureType; }
};

// Whether t is KUVInteger or KUVReal, in one compare.
inline bool isNumberType(const KUVType* t) {
    return reinterpret_cast<uintptr_t>(t) - reinterpret_cast<uintptr_t>(detail::numberTypes) <= sizeof(KUVType);
}

// Heap parts.
struct StringObject final : RefCounted {
    std::u16string text;
    explicit StringObject(std::u16string t) : text(std::move(t)) {}
};

class ArrayObject;
struct CallableObject;

class Value {
public:
    Value() : type_(nullptr), number_(0) {}  // "no value"

    const KUVType* type() const { return type_; }
    bool isNone() const { return type_ == nullptr; }
    TypeKind kind() const { return type_->kind; }
    bool isArray() const { return type_ && type_->kind == TypeKind::Array; }
    bool isNumber() const { return isNumberType(type_); }

    double number() const { return number_; }  // KUVInteger, KUVReal
    bool boolean() const { return boolean_; }   // KUVBoolean
    const std::u16string& string() const;       // KUVString
    ArrayObject& array() const;                 // arrays
    CallableObject& callable() const;           // KUVFunction, KUVProcedure

    // Value operations (see the table of which class has which). `right` is a value of the same
    // class or, for numbers, of the other numeric class; the operation belongs to the left
    // operand's class. Out of line even where the whole program is optimised at once: the
    // machine computes numbers itself and calls these only for the other classes.
    [[gnu::noinline]] Value add(const Value& right) const;
    [[gnu::noinline]] Value subtract(const Value& right) const;
    [[gnu::noinline]] Value multiply(const Value& right) const;
    [[gnu::noinline]] Value divide(const Value& right) const;         // always KUVReal
    [[gnu::noinline]] Value integerDivide(const Value& right) const;  // Euclidean
    [[gnu::noinline]] Value mod(const Value& right) const;            // Euclidean, never -0
    [[gnu::noinline]] Value exponent(const Value& right) const;
    [[gnu::noinline]] bool equals(const Value& right) const;
    [[gnu::noinline]] bool notEquals(const Value& right) const;
    [[gnu::noinline]] bool lessThan(const Value& right) const;
    [[gnu::noinline]] bool greaterThan(const Value& right) const;
    [[gnu::noinline]] bool lessEqualsThan(const Value& right) const;
    [[gnu::noinline]] bool greaterEqualsThan(const Value& right) const;
    [[gnu::noinline]] Value unaryPlus() const;
    [[gnu::noinline]] Value unaryMinus() const;
    std::u16string print() const;  // shortest round-trip for numbers; ΑΛΗΘΗΣ/ΨΕΥΔΗΣ
    double serialize() const { return number_; }
    // Integer values promote to KUVReal (the same number).
    Value promote(const KUVType* to) const;

    // Internal constructors (use the KUV*::make functions).
    Value(const KUVType* t, double n) : type_(t), number_(n) {}
    // Makes this "no value", releasing what it held.
    void reset() {
        if (object_) [[unlikely]] object_ = Ref<RefCounted>();
        type_ = nullptr;
    }
    // Makes this value the number (of class t) in place: what it held before is released.
    void setNumber(const KUVType* t, double n) {
        if (object_) [[unlikely]] object_ = Ref<RefCounted>();
        type_ = t;
        number_ = n;
    }
    // A number's value changed in place, its class kept (a number holds no object).
    void changeNumber(double n) { number_ = n; }
    // The machine's quick paths, which leave anything holding an object to the general ones: a
    // copy or a store there counts no references and calls nothing.
    bool holdsObject() const { return object_.get() != nullptr; }
    void forget() { type_ = nullptr; }   // "no value", keeping any object for reset() to release
    void copyPlain(const Value& from) {  // neither holds an object
        type_ = from.type_;
        std::memcpy(&number_, &from.number_, sizeof number_);
    }
    Value(const KUVType* t, bool b) : type_(t), boolean_(b) {}
    Value(const KUVType* t, Ref<RefCounted> obj) : type_(t), number_(0), object_(std::move(obj)) {}
    const Ref<RefCounted>& object() const { return object_; }

private:
    const KUVType* type_;
    union {
        double number_;
        bool boolean_;
    };
    Ref<RefCounted> object_;
};
// Values are copied around constantly (operands, scope slots, cells): keep them three words.
static_assert(sizeof(Value) == 24, "Value must stay a small value type");

inline Value KUVInteger::make(double v) { return Value(KUVInteger::type(), v); }
inline Value KUVReal::make(double v) {
    if (!std::isfinite(v)) [[unlikely]] detail::throwNotFinite();
    return Value(KUVReal::type(), v);
}
inline Value KUVBoolean::make(bool v) { return Value(&detail::booleanType, v); }
inline Value KUVVoid::make() { return Value(&detail::voidType, 0.0); }

// Array values: sparse cell storage (proportional to the cells written, never to the declared
// sizes, which may be 2147483647 per dimension), iterated in ascending index order. Indexes are
// whole numbers; the machine checks them against the declared sizes before every access.
class ArrayObject final : public RefCounted {
public:
    explicit ArrayObject(TypeRef type);
    ~ArrayObject() override;  // defined where Storage is complete
    const TypeRef& arrayType() const { return type_; }
    const std::vector<double>& dimensionLength() const { return type_->dimensionLength; }
    size_t dimensions() const { return type_->dimensionLength.size(); }

    // nullptr when the cell (or an inner level on the way to it) was never written. `keys` holds
    // one index per dimension; storing a "no value" empties the cell.
    const Value* getValue(std::span<const int64_t> keys) const {
        int64_t flat = blockIndex(keys);
        if (flat >= 0) {
            const Value& cell = block_[static_cast<size_t>(flat)];
            return cell.isNone() ? nullptr : &cell;
        }
        return getValueSlow(keys);
    }
    void changeValue(std::span<const int64_t> keys, Value value) {
        int64_t flat = blockIndex(keys);
        if (flat >= 0) {
            Value& cell = block_[static_cast<size_t>(flat)];
            if (cell.isNone() != value.isNone()) {
                if (value.isNone()) --blockCount_;
                else ++blockCount_;
            }
            cell = std::move(value);
            return;
        }
        changeValueSlow(keys, std::move(value));
    }
    // The cell at whole indexes 1 … (one per dimension) when the array has exactly that many
    // dimensions, the cell lies in the block and it holds a value; null otherwise. The machine's
    // quick path for elements of one and two indexes: storing over a cell that holds a value
    // changes no count.
    Value* heldCell(int64_t i) {
        const uint64_t k = static_cast<uint64_t>(i) - 1;
        if (k >= view_.extent1) return nullptr;
        Value& cell = view_.cells[k];
        return cell.isNone() ? nullptr : &cell;
    }
    Value* heldCell(int64_t i, int64_t j) {
        const uint64_t k = static_cast<uint64_t>(i) - 1, l = static_cast<uint64_t>(j) - 1;
        if (k >= view_.rows2 || l >= view_.columns2) return nullptr;
        Value& cell = view_.cells[k * view_.columns2 + l];
        return cell.isNone() ? nullptr : &cell;
    }
    // Every written cell in ascending order (first index, then second, …).
    void forEachCell(const std::function<void(std::span<const int64_t> keys, const Value& v)>& f) const;
    size_t cellCount() const;
    // Bytes held by the cell storage (tables, pages, cells; not the strings cells point to).
    size_t storageBytes() const;
    Ref<ArrayObject> deepCopy() const;

private:
    // Cells live in two places (value.cpp explains): a row-major block covering indexes
    // 1..extent in each dimension, which grows with the cells written while it stays dense
    // enough, and a nested sparse Storage for everything outside it. Every access of a running
    // program comes through blockIndex, so it is inline.
    struct BlockDimension {
        uint64_t extent;  // indexes 1..extent are in the block
        int64_t stride;
    };
    // The position of keys in the block, or -1 when they lie outside it.
    int64_t blockIndex(std::span<const int64_t> keys) const {
        if (keys.size() != blockShape_.size()) return -1;
        int64_t flat = 0;
        for (size_t i = 0; i < keys.size(); ++i) {
            uint64_t k = static_cast<uint64_t>(keys[i]) - 1;  // 0-based; indexes below 1 wrap to huge
            if (k >= blockShape_[i].extent) return -1;
            flat += static_cast<int64_t>(k) * blockShape_[i].stride;
        }
        return flat;
    }
    // The block as heldCell reads it, set again whenever the block changes: extents of 0 where
    // the array has another number of dimensions.
    struct View {
        Value* cells = nullptr;
        uint64_t extent1 = 0;  // one dimension
        uint64_t rows2 = 0, columns2 = 0;  // two dimensions
    } view_;
    void refreshView();
    const Value* getValueSlow(std::span<const int64_t> keys) const;
    void changeValueSlow(std::span<const int64_t> keys, Value value);
    bool growBlockFor(std::span<const int64_t> keys);

    struct Storage;
    TypeRef type_;
    std::vector<BlockDimension> blockShape_;  // one per dimension; extents 0 until the first write
    std::vector<Value> block_;                // "no value" = never written
    size_t blockCount_ = 0;
    std::unique_ptr<Storage> storage_;  // made on the first write outside the block
};

// Functions and procedures as values stored under their names. `call` runs the subprogram with
// the argument values (and, for built-ins, the argument nodes as error positions); procedures
// get the copy-back list filled by the call.
class AST;
struct CallableObject final : RefCounted {
    std::function<Value(std::vector<Value>& args, const std::vector<AST*>& argNodes)> call;
    Value returnValue;  // functions: set when the function's name is assigned
    // Built-in functions of one number without side effects (ΗΜ, ΣΥΝ, Α_Τ, …) also have the
    // computation itself: a caller may compute a finite result directly, store it as the
    // returnValue and skip `call`; any other result (a domain error, a non-finite value) it leaves
    // to `call`, which reports it.
    double (*real)(double) = nullptr;
    // The class of that result: KUVReal (ΗΜ, ΣΥΝ, …), KUVInteger (Α_Μ), or none for the
    // argument's own class (Α_Τ).
    const KUVType* realClass = KUVReal::type();
};

// The heap parts of a value, inline: every array element access of a running program asks.
inline const std::u16string& Value::string() const { return static_cast<StringObject*>(object_.get())->text; }
inline ArrayObject& Value::array() const { return *static_cast<ArrayObject*>(object_.get()); }
inline CallableObject& Value::callable() const { return *static_cast<CallableObject*>(object_.get()); }

// Array cells are keyed by the index's number. A whole number up to 2^53 is its own key; any
// other index that passed the bounds checks (a fraction held in an integer value, or a number
// beyond 2^53 under a huge declared size) is keyed by its IEEE bit pattern, which for numbers ≥ 1
// lies above every whole-number key: no two indexes share a cell and no conversion overflows.
inline int64_t arrayCellKey(double index) {
    if (index <= 9007199254740992.0) {
        const auto whole = static_cast<int64_t>(index);
        if (static_cast<double>(whole) == index) return whole;
    }
    int64_t bits;
    std::memcpy(&bits, &index, sizeof bits);
    return bits;
}
// The index number a key stands for.
inline double arrayCellIndex(int64_t key) {
    if (key <= 9007199254740992) return static_cast<double>(key);
    double index;
    std::memcpy(&index, &key, sizeof index);
    return index;
}

// Type-level operations.
std::u16string printType(const KUVType* type);  // "Άγνωστο" for none
TypeRef createKUVArray(const KUVType* componentType, std::vector<double> dimensionLength);
Value createDefaultValue(const TypeRef& arrayType);  // an empty array value of the type
bool isKUVArray(const Value& v);
bool canBeRead(const KUVType* type);
bool canBeWritten(const KUVType* type);
Value deepCopy(const Value& v);  // arrays get their own cell storage; scalars are shared

struct TypeEqualityRequest {
    const DebugInfoProvider& node;
    const KUVType* left;
    const KUVType* right;
    bool allowPromoteLeft = true;
    bool allowPromoteRight = true;
    std::u16string_view message = {};  // template with LEFT_TYPE / RIGHT_TYPE; empty = default text
};
struct TypeEqualityResult {
    const KUVType* promoteLeft = nullptr;
    const KUVType* promoteRight = nullptr;
};
TypeEqualityResult assertTypeEquality(const TypeEqualityRequest& request);

// Shortest round-trip text of a double, laid out as ΓΡΑΨΕ prints numbers (1e+21, 1.5e-7, …).
std::u16string printNumber(double v);

}  // namespace kuv
