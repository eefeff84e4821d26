# mknatives makes a declared class into Java a modder can read (named
# parameters, the meaning and the failure value of each native, as Javadoc
# that javadoc's own checks accept) and into the rows the game registers;
# a slip in a declaration is told by file and line, and nothing is written.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/java ${WORK}/rows)

function(expect_in file text)
  file(READ ${file} body)
  string(FIND "${body}" "${text}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${file} lacks:\n${text}\n--- it holds:\n${body}")
  endif()
endfunction()
function(expect_not_in file text)
  file(READ ${file} body)
  string(FIND "${body}" "${text}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${file} holds what it should not:\n${text}")
  endif()
endfunction()

# A class as the repository's are: a base class, members written as they
# stand, two tables, static and instance natives, an overload, each kind of
# failure value, and text with the characters HTML and Javadoc take for their own.
file(WRITE ${WORK}/TestLamp.natives [=[
# a comment
class TestLamp extends Object
about A lamp: `guid` is its GUID
about (see `TestLamp(int)`).
java public int guid;
java public TestLamp(int guid) { this.guid = guid; }

table script_aLampNatives
native float GetGlow() = Lamp_GetGlow fails -2.0
    The glow, 0 <= glow < 1 & more; an @ sign, {braces} and */ stay text.
    on failure: -2.0 (no lamp)
native int Find(String name) = Lamp_Find fails -1
    The index of the lamp of that name.
native int Find(int kind, float[] pos) = Lamp_Find_2
    The index of the nearest lamp of that kind.
    on failure: -1 when there is none
native boolean Lit() = Lamp_Lit fails true
    Whether the lamp is lit.
native String GetName() = Lamp_GetName
    The lamp's name.
    on failure: "***ERR:Bad Lamp***"

table script_aLampStaticNatives
native static void Dim(int lamp, float amount) = Lamp_Dim
    Dims the lamp of that GUID by the amount.
native static Object Owner(int lamp) = Lamp_Owner
    The script object that owns the lamp.
]=])
execute_process(COMMAND ${TOOL} ${WORK}/java ${WORK}/rows ${WORK}/TestLamp.natives
  RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "mknatives refused a good declaration (${rc}): ${err}")
endif()
set(java ${WORK}/java/TestLamp.java)
expect_in(${java} "public class TestLamp extends Object {\n    public int guid;\n    public TestLamp(int guid) { this.guid = guid; }\n")
expect_in(${java} " * A lamp: <code>guid</code> is its GUID (see <code>TestLamp(int)</code>).\n")
expect_in(${java} "public native float GetGlow();")
expect_in(${java} "0 &lt;= glow &lt; 1 &amp; more; an &#64; sign, &#123;braces&#125; and *&#47; stay text.")
expect_in(${java} "<p>On failure: -2.0 (no lamp).")
expect_in(${java} "public native int Find(String name);")
expect_in(${java} "public native int Find(int kind, float[] pos);")
# With no text of its own, the failure is the value a refused call answers.
expect_in(${java} "     * The index of the lamp of that name.\n     *\n     * <p>On failure: -1.\n")
expect_in(${java} "     * Whether the lamp is lit.\n     *\n     * <p>On failure: true.\n")
# A String native's own failure text, and what the refusal answers.
expect_in(${java} "<p>On failure: \"***ERR:Bad Lamp***\". Refused: null.")
expect_in(${java} "public static native void Dim(int lamp, float amount);")
expect_in(${java} "public static native Object Owner(int lamp);")
expect_not_in(${java} "a0")

set(rows ${WORK}/rows/script_aLampNatives.inc)
expect_in(${rows} "\nSCRIPT_NATIVE_FAILS(\"GetGlow\", \"()F\", Lamp_GetGlow, -2.0f),\n")
expect_in(${rows} "\nSCRIPT_NATIVE_FAILS(\"Find\", \"(Ljava/lang/String;)I\", Lamp_Find, -1),\n")
expect_in(${rows} "\nSCRIPT_NATIVE(\"Find\", \"(I[F)I\", Lamp_Find_2),\n")
expect_in(${rows} "\nSCRIPT_NATIVE_FAILS(\"Lit\", \"()Z\", Lamp_Lit, true),\n")
expect_in(${rows} "\nSCRIPT_NATIVE(\"GetName\", \"()Ljava/lang/String;\", Lamp_GetName),\n")
expect_not_in(${rows} "Dim")
set(statics ${WORK}/rows/script_aLampStaticNatives.inc)
expect_in(${statics} "\nSCRIPT_NATIVE(\"Dim\", \"(IF)V\", Lamp_Dim),\n")
expect_in(${statics} "\nSCRIPT_NATIVE(\"Owner\", \"(I)Ljava/lang/Object;\", Lamp_Owner),\n")

# The Java compiles, and javadoc's checks of the comments' HTML pass.
execute_process(COMMAND ${JDK}/bin/javac --release 17 -Xlint:all -Werror -d ${WORK}/classes ${java}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "javac refused the made class: ${out}${err}")
endif()
execute_process(COMMAND ${JDK}/bin/javadoc -quiet -Xdoclint:all,-missing -Werror -d ${WORK}/doc ${java}
  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0 OR NOT EXISTS ${WORK}/doc/TestLamp.html)
  message(FATAL_ERROR "javadoc refused the made class: ${out}${err}")
endif()

# Slips, each in a file of its own: the tool names the file and line, exits
# 1 and writes nothing.
set(head "class TestBad\nabout A class.\ntable t\n")
set(cases
  "${head}native int F() = Fn\n|TestBad.natives:4: the native F has no meaning line"
  "${head}native long F() = Fn\n    x\n|TestBad.natives:4: unknown type long"
  "${head}native int F(double d) = Fn\n    x\n|TestBad.natives:4: unknown parameter type double"
  "${head}native int F(int class) = Fn\n    x\n|TestBad.natives:4: the parameter name class is no Java name"
  "${head}native int F(int a, int a) = Fn\n    x\n|TestBad.natives:4: the parameter name a is given twice"
  "${head}native int F(int) = Fn\n    x\n|TestBad.natives:4: a parameter is written <type> <name>"
  "${head}native int F()\n    x\n|TestBad.natives:4: the native's C++ function follows"
  "${head}native int F() = Fn fails x\n    x\n|TestBad.natives:4: \"fails x\" is no int value"
  "${head}native int F() = Fn fails 1.5\n    x\n|TestBad.natives:4: \"fails 1.5\" is no int value"
  "${head}native String F() = Fn fails -1\n    x\n|TestBad.natives:4: \"fails -1\" is no String value"
  "${head}native boolean F() = Fn fails 0\n    x\n|TestBad.natives:4: \"fails 0\" is no boolean value"
  "${head}native int F() = Fn\n    x\nnative int F() = Gn\n    y\n|TestBad.natives:6: F()I is declared twice (line 4)"
  "${head}native int F() = Fn\n    x\nnative int G() = Fn\n    y\n|TestBad.natives:6: the function Fn answers TestBad.F already"
  "${head}native int F() = Fn\n    x\n    y\n|TestBad.natives:6: a native's meaning is one line"
  "${head}native int F() = Fn\n    on failure: 0\n|TestBad.natives:5: the meaning comes before"
  "class TestBad\nnative int F() = Fn\n    x\n|TestBad.natives:2: a native comes after the table line"
  "class Other\n|TestBad.natives:1: the class Other is declared in TestBad.natives"
  "about A class.\n|TestBad.natives:1: no class line"
  "${head}    x\n|TestBad.natives:4: an indented line belongs to the native above it"
  "${head}nativ int F() = Fn\n|TestBad.natives:4: unknown line \"nativ\""
  "${head}table u\n|TestBad.natives:3: the table t has no natives")
foreach(c IN LISTS cases)
  string(FIND "${c}" "|" bar REVERSE)
  string(SUBSTRING "${c}" 0 ${bar} text)
  math(EXPR from "${bar} + 1")
  string(SUBSTRING "${c}" ${from} -1 want)
  file(REMOVE_RECURSE ${WORK}/bad)
  file(MAKE_DIRECTORY ${WORK}/bad)
  file(WRITE ${WORK}/bad/TestBad.natives "${text}")
  execute_process(COMMAND ${TOOL} ${WORK}/bad ${WORK}/bad ${WORK}/bad/TestBad.natives
    RESULT_VARIABLE rc ERROR_VARIABLE err)
  string(FIND "${err}" "${want}" at)
  if(NOT rc EQUAL 1 OR at EQUAL -1)
    message(FATAL_ERROR "for\n${text}\nmknatives answered ${rc}:\n${err}\nnot\n${want}")
  endif()
  file(GLOB written ${WORK}/bad/*.java ${WORK}/bad/*.inc)
  if(written)
    message(FATAL_ERROR "for\n${text}\nmknatives wrote ${written}")
  endif()
endforeach()

# Two files may not fill one table.
file(WRITE ${WORK}/bad/TestA.natives "class TestA\nabout A.\ntable t\nnative int F() = Fn\n    x\n")
file(WRITE ${WORK}/bad/TestB.natives "class TestB\nabout B.\ntable t\nnative int G() = Gn\n    y\n")
execute_process(COMMAND ${TOOL} ${WORK}/bad ${WORK}/bad ${WORK}/bad/TestA.natives ${WORK}/bad/TestB.natives
  RESULT_VARIABLE rc ERROR_VARIABLE err)
string(FIND "${err}" "the table t is filled in" at)
if(NOT rc EQUAL 1 OR at EQUAL -1)
  message(FATAL_ERROR "one table in two files: ${rc} ${err}")
endif()
file(REMOVE_RECURSE ${WORK})
