// A point or direction in world units, z up. Recognised as a constructor
// parameter type; scene blocks give it no value.
public class CodexVector {
    public float x;
    public float y;
    public float z;

    public CodexVector(float x, float y, float z) {
        this.x = x;
        this.y = y;
        this.z = z;
    }
}
