# Finds the JDK that javac belongs to, unless JAVA_HOME names one.
if(NOT DEFINED ENV{JAVA_HOME})
    find_program(JAVAC javac REQUIRED)
    file(REAL_PATH "${JAVAC}" javac)
    cmake_path(GET javac PARENT_PATH bin)
    cmake_path(GET bin PARENT_PATH JAVA_HOME)
endif()
# The library asks for the interface of Java 8.
find_package(Java 1.8 REQUIRED COMPONENTS Development)
find_package(JNI REQUIRED COMPONENTS JVM)
