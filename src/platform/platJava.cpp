#include "platform/platJava.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>


namespace {

using CreateJavaVMFn = jint (*)(JavaVM**, void**, void*);

std::string platJava_library = CORVANE_LIBJVM;
std::vector<std::string> platJava_options;
JavaVM* platJava_pVM = nullptr;
bool platJava_bRefused = false;
unsigned platJava_numWarnings = 0;

// Everything the machine prints passes here, so that a JNI misuse reported by
// -Xcheck:jni is counted as well as shown.
jint JNICALL platJava_Print(FILE* stream, const char* format, va_list args)
{
    char line[2048];
    va_list copy;
    va_copy(copy, args);
    int n = vsnprintf(line, sizeof line, format, copy);
    va_end(copy);
    if (strstr(line, "WARNING in native method") || strstr(line, "WARNING: JNI local refs")) ++platJava_numWarnings;
    fputs(line, stream ? stream : stderr);
    return n;
}

// The machine must be a 17: the script host relies on its JNI and its
// security rules, and a later one refuses what the host asks.
bool platJava_IsSeventeen(JNIEnv* env)
{
    // Every step is checked before the next call, as the machine requires.
    auto failed = [env] {
        if (!env->ExceptionCheck()) return false;
        env->ExceptionClear();
        return true;
    };
    bool ok = false;
    jclass system = env->FindClass("java/lang/System");
    if (failed() || !system) return false;
    jmethodID get = env->GetStaticMethodID(system, "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    jstring key = !failed() && get ? env->NewStringUTF("java.specification.version") : nullptr;
    jstring value = !failed() && key ? static_cast<jstring>(env->CallStaticObjectMethod(system, get, key)) : nullptr;
    if (!failed() && value) {
        const char* text = env->GetStringUTFChars(value, nullptr);
        if (text) {
            ok = strcmp(text, "17") == 0;
            if (!ok) std::fprintf(stderr, "corvane: Java machine refused: version %s, not 17\n", text);
            env->ReleaseStringUTFChars(value, text);
        }
        failed();
    }
    if (value) env->DeleteLocalRef(value);
    if (key) env->DeleteLocalRef(key);
    env->DeleteLocalRef(system);
    return ok;
}

}  // namespace

void platJava_SetLibraryPath(const char* path)
{
    platJava_library = path ? path : CORVANE_LIBJVM;
}

void platJava_AddOption(const char* option)
{
    if (option && platJava_options.size() < 8) platJava_options.emplace_back(option);
}

unsigned platJava_NumWarnings()
{
    return platJava_numWarnings;
}

int platJava_Create(const char* classPath, JavaVM** ppVM, JNIEnv** ppEnv)
{
    *ppVM = nullptr;
    *ppEnv = nullptr;
    if (platJava_bRefused) return 0;
    if (platJava_pVM) {
        JNIEnv* env = nullptr;
        if (platJava_pVM->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_8) != JNI_OK) return 0;
        *ppVM = platJava_pVM;
        *ppEnv = env;
        return 1;
    }
    if (platJava_library.empty()) {
        std::fprintf(stderr, "corvane: Java machine not opened: no library\n");
        return 0;
    }
    // The library is never closed: the machine it holds lives as long as the process.
    void* lib = dlopen(platJava_library.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!lib) {
        std::fprintf(stderr, "corvane: Java machine not opened: %s\n", dlerror());
        return 0;
    }
    auto create = reinterpret_cast<CreateJavaVMFn>(dlsym(lib, "JNI_CreateJavaVM"));
    if (!create) {
        std::fprintf(stderr, "corvane: Java machine not opened: %s has no JNI_CreateJavaVM\n",
                        platJava_library.c_str());
        return 0;
    }
    std::string path = std::string("-Djava.class.path=") + (classPath ? classPath : "");
    std::vector<JavaVMOption> options;
    options.push_back({const_cast<char*>(path.c_str()), nullptr});
    // The game keeps its own handling of interrupt, termination and hang-up.
    options.push_back({const_cast<char*>("-Xrs"), nullptr});
    // The scripts run under the host's security manager; a 17 lets one be put
    // in place after start-up only when this says so.
    options.push_back({const_cast<char*>("-Djava.security.manager=allow"), nullptr});
    options.push_back({const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&platJava_Print)});
    for (const std::string& o : platJava_options) options.push_back({const_cast<char*>(o.c_str()), nullptr});
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = static_cast<jint>(options.size());
    args.options = options.data();
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    JNIEnv* env = nullptr;
    jint result = create(&vm, reinterpret_cast<void**>(&env), &args);
    if (result < 0 || !vm || !env) {
        std::fprintf(stderr, "corvane: Java machine not made: error %d\n", static_cast<int>(result));
        return 0;
    }
    platJava_pVM = vm;
    if (!platJava_IsSeventeen(env)) {
        platJava_bRefused = true;
        return 0;
    }
    *ppVM = vm;
    *ppEnv = env;
    return 1;
}
