// Declared to match the game's native tables (src/Game/Script/script.cpp); a test checks the two agree.

// Music, ambience, voices and sounds: guid is a channel handle.
public class CodexSound {
    public int guid;

    public CodexSound(int guid) { this.guid = guid; }

    public native int CreateLocal(int a0, String a1, int a2, int a3, int a4, int a5);
    public native int CreateAtPos(int a0, String a1, float a2, float a3, int a4, int a5, int a6, float[] a7);
    public native int CreateAtThing(int a0, String a1, float a2, float a3, int a4, int a5, int a6, int a7);
    public native void Stop();
    public native boolean StartMusic(String a0, int a1);
    public native void StopMusic();
    public native String GetMusicName();
    public native void SetMusicVolume(int a0);
    public native int GetMusicVolume();
    public native boolean StartAmbient(String a0, int a1);
    public native void StopAmbient();
    public native String GetAmbientName();
    public native void SetAmbientVolume(int a0);
    public native int GetAmbientVolume();
    public native float PlayVoice(int a0, String a1, int a2);
}
