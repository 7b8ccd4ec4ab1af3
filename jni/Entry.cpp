// What the Java side finds in the library.

#include <jni.h>

#include "Classes/MorvelApplication.h"
#include "Classes/menus/PlayLevelScene.h"
#include "engine/Engine.h"
#include "jni/JniBridge.h"

extern "C" {

JNIEXPORT jint JNI_OnLoad(JavaVM* machine, void* /*reserved*/) {
    jni::JniBridge::instance().connect(machine);
    game::startUpHook();
    return JNI_VERSION_1_6;
}

JNIEXPORT void Java_org_quorvex_cpp_AppActivity_onAdStartCppFunction(JNIEnv*, jobject) {}

JNIEXPORT void Java_org_quorvex_cpp_AppActivity_onAdEndCppFunction(JNIEnv*, jobject,
                                                                   jboolean watched) {
    // Java may call as the game ends, so the result goes in only while the engine holds.
    engine::Engine::whileRunning(
        [watched] { game::PlayLevelScene::onAdEnd(watched != JNI_FALSE); });
}

JNIEXPORT void Java_org_quorvex_cpp_AppActivity_onAdPlayableChangedCppFunction(JNIEnv*, jobject,
                                                                               jboolean) {}

JNIEXPORT void Java_org_quorvex_cpp_AppActivity_onAdUnavailableCppFunction(JNIEnv*, jobject) {}
}
