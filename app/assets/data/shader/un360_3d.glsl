#version 120
// A view into a side-by-side 360° video: each half of the output looks straight ahead into its
// eye's equirectangular picture with a 90° field of view.
uniform sampler2D tex;
varying vec2 texCoord;

const float PI = 3.14159265358979;

void main() {
    bool right = texCoord.x >= 0.5;
    vec2 view = vec2(right ? texCoord.x * 2.0 - 1.0 : texCoord.x * 2.0, texCoord.y) * 2.0 - 1.0;
    vec3 ray = normalize(vec3(view.x, view.y, 1.0));
    float longitude = atan(ray.x, ray.z) / (2.0 * PI) + 0.5;
    float latitude = asin(ray.y) / PI + 0.5;
    float x = longitude * 0.5 + (right ? 0.5 : 0.0);
    gl_FragColor = texture2D(tex, vec2(x, latitude));
}
