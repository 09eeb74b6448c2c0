#include "core/value.h"

#include <cmath>

namespace kuv {

namespace {
const KUVType kIntegerType(TypeKind::Integer);
const KUVType kRealType(TypeKind::Real);
const KUVType kStringType(TypeKind::String);
const KUVType kBooleanType(TypeKind::Boolean);
const KUVType kVoidType(TypeKind::Void);
const KUVType kFunctionType(TypeKind::Function);
const KUVType kProcedureType(TypeKind::Procedure);
}  // namespace

const KUVType* KUVInteger::type() { return &kIntegerType; }
const KUVType* KUVReal::type() { return &kRealType; }
const KUVType* KUVString::type() { return &kStringType; }
const KUVType* KUVBoolean::type() { return &kBooleanType; }
const KUVType* KUVVoid::type() { return &kVoidType; }
const KUVType* KUVFunction::type() { return &kFunctionType; }
const KUVType* KUVProcedure::type() { return &kProcedureType; }

Value KUVInteger::make(double v) { return Value(&kIntegerType, v); }
Value KUVReal::make(double v) {
    if (!std::isfinite(v)) throw KUVError(u"Μη πεπερασμένο αριθμητικό αποτέλεσμα.");
    return Value(&kRealType, v);
}
Value KUVString::make(std::u16string v) { return Value(&kStringType, Ref<RefCounted>(new StringObject(std::move(v)))); }
Value KUVBoolean::make(bool v) { return Value(&kBooleanType, v); }
Value KUVVoid::make() { return Value(&kVoidType, 0.0); }

const std::u16string& Value::string() const { return static_cast<StringObject*>(object_.get())->text; }
ArrayObject& Value::array() const { return *static_cast<ArrayObject*>(object_.get()); }
CallableObject& Value::callable() const { return *static_cast<CallableObject*>(object_.get()); }

// TODO(values): operations, printing, arrays, assertTypeEquality — in progress.

}  // namespace kuv
