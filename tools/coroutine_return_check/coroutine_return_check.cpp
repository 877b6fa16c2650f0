// A compiler plugin that rejects `co_return` of an lvalue the coroutine's promise would move from.
//
// QCoro's TaskPromise<T>::return_value(U&&) moves from whatever it is given, so `co_return m_cache;` hands
// the cache to the caller and leaves the member empty. The compiler tells: for such an operand the chosen
// return_value takes a non-const lvalue reference (a named local is already an rvalue in co_return). An
// operand that only names a local object, or a part of one, moves from nothing anyone still reads. The
// rule does not depend on the type: a template returning a member would bite for some types only.
#include <clang/AST/ASTConsumer.h>
#include <clang/AST/ASTContext.h>
#include <clang/AST/DeclCXX.h>
#include <clang/AST/ExprCXX.h>
#include <clang/AST/RecursiveASTVisitor.h>
#include <clang/AST/StmtCXX.h>
#include <clang/Basic/SourceManager.h>
#include <clang/Frontend/CompilerInstance.h>
#include <clang/Frontend/FrontendPluginRegistry.h>
#include <clang/Lex/HeaderSearch.h>
#include <clang/Lex/Preprocessor.h>

#include <set>
#include <vector>

using namespace clang;

namespace {

// A variable of this coroutine's own frame, held by value (not a capture, not static, not a reference).
bool isOwnLocalObject(const DeclRefExpr* ref) {
    if (ref->refersToEnclosingVariableOrCapture()) return false;
    const ValueDecl* decl = ref->getDecl();
    if (const auto* binding = dyn_cast<BindingDecl>(decl)) {
        // A structured binding names a part of its hidden local, unless that local is a reference.
        decl = binding->getDecomposedDecl();
        if (!decl) return false;
    }
    const auto* var = dyn_cast<VarDecl>(decl);
    return var && var->hasLocalStorage() && !var->getType()->isReferenceType();
}

// `*value` of a std::optional: the contained value belongs to the optional.
const Expr* optionalOperand(const Expr* e) {
    const auto* call = dyn_cast<CXXOperatorCallExpr>(e);
    if (!call || call->getOperator() != OO_Star || call->getNumArgs() != 1) return nullptr;
    const auto* method = dyn_cast_or_null<CXXMethodDecl>(call->getDirectCallee());
    if (!method || !method->getParent()->isInStdNamespace() || method->getParent()->getName() != "optional")
        return nullptr;
    return call->getArg(0);
}

// The operand names a local object or a part of one (a member, an optional's value), reached without a
// reference or a pointer.
bool namesLocalState(const Expr* e) {
    for (e = e->IgnoreParenImpCasts();; e = e->IgnoreParenImpCasts()) {
        if (const auto* member = dyn_cast<MemberExpr>(e)) {
            if (member->isArrow() || member->getMemberDecl()->getType()->isReferenceType()) return false;
            e = member->getBase();
        } else if (const Expr* optional = optionalOperand(e)) {
            e = optional;
        } else {
            break;
        }
    }
    const auto* ref = dyn_cast<DeclRefExpr>(e);
    return ref && isOwnLocalObject(ref);
}

// Whether the code at `loc` is the project's: a file found through a user include path (or the main file).
// Not the compiler's system flag, which a file inherits from its includer: a precompiled header is marked a
// system header, and with it every project header that it includes.
class ProjectCode {
public:
    explicit ProjectCode(CompilerInstance& ci)
        : m_sources(ci.getSourceManager()), m_headers(ci.getPreprocessor().getHeaderSearchInfo()) {}
    bool contains(SourceLocation loc) const {
        const SourceLocation at = m_sources.getExpansionLoc(loc);
        const FileEntry* file = m_sources.getFileEntryForID(m_sources.getFileID(at));
        if (!file) return !m_sources.isInSystemHeader(at);
        return m_headers.getFileDirFlavor(file) == SrcMgr::C_User;
    }

private:
    const SourceManager& m_sources;
    HeaderSearch& m_headers;
};

class ReturnVisitor : public RecursiveASTVisitor<ReturnVisitor> {
public:
    ReturnVisitor(CompilerInstance& ci, const ProjectCode& project) : m_ci(ci), m_project(project) {
        m_diagnostic = ci.getDiagnostics().getCustomDiagID(
            DiagnosticsEngine::Error,
            "co_return moves from this lvalue (%0) and leaves it empty: return a copy, T(x), or a local");
    }

    bool shouldVisitTemplateInstantiations() const { return true; }

    bool VisitCoreturnStmt(CoreturnStmt* statement) {
        const Expr* operand = statement->getOperand();
        const auto* call = dyn_cast_or_null<CXXMemberCallExpr>(statement->getPromiseCall());
        if (!operand || !call) return true;
        const CXXMethodDecl* method = call->getMethodDecl();
        if (!method || !method->getIdentifier() || method->getName() != "return_value" || method->getNumParams() != 1)
            return true;
        const QualType parameter = method->getParamDecl(0)->getType();
        if (!parameter->isLValueReferenceType() || parameter.getNonReferenceType().isConstQualified()) return true;
        if (namesLocalState(operand)) return true;
        if (!m_project.contains(statement->getBeginLoc())) return true;
        // An instantiation is reached both from its template and on its own.
        if (!m_reported.insert(operand->getExprLoc().getRawEncoding()).second) return true;
        m_ci.getDiagnostics().Report(operand->getExprLoc(), m_diagnostic)
            << operand->getType().getUnqualifiedType() << operand->getSourceRange();
        return true;
    }

private:
    CompilerInstance& m_ci;
    const ProjectCode& m_project;
    unsigned m_diagnostic = 0;
    std::set<unsigned> m_reported;
};

// Looks at each declaration as it is parsed (a precompiled header's when it is built, not when it is read
// back) and at each template instantiation, which reaches the consumer as a top-level declaration of its
// own. Those outside the project are passed over: not ours to mend, and walking them is most of the time.
class ReturnConsumer : public ASTConsumer {
public:
    explicit ReturnConsumer(CompilerInstance& ci) : m_project(ci), m_visitor(ci, m_project) {}
    bool HandleTopLevelDecl(DeclGroupRef group) override {
        for (Decl* decl : group)
            if (m_project.contains(decl->getLocation())) m_visitor.TraverseDecl(decl);
        return true;
    }

private:
    ProjectCode m_project;
    ReturnVisitor m_visitor;
};

class ReturnCheckAction : public PluginASTAction {
protected:
    std::unique_ptr<ASTConsumer> CreateASTConsumer(CompilerInstance& ci, llvm::StringRef) override {
        return std::make_unique<ReturnConsumer>(ci);
    }
    bool ParseArgs(const CompilerInstance&, const std::vector<std::string>&) override { return true; }
    // Runs in every compilation, before the code is generated.
    ActionType getActionType() override { return AddBeforeMainAction; }
};

}  // namespace

static FrontendPluginRegistry::Add<ReturnCheckAction> registration("coroutine-return-check",
                                                                   "rejects co_return that moves from an lvalue");
