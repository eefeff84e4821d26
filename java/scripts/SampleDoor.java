// The door of the sample crypt's niche: a click opens it when it is shut and
// shuts it when it is open (or on its way open), sliding it along its track.
public class SampleDoor extends Codex {
    static final float SPEED = 60.0f;

    public SampleDoor() {}

    public void clicked(int thing, int actor, int arg) {
        CodexThing door = new CodexThing(thing);
        door.MoveToFrame(door.GetGoalFrame() == 1 ? 0 : 1, SPEED);
    }
}
