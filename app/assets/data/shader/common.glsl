#version 120
// The video filter. Output coordinate u shows frame coordinate u * scale + translate; outside the
// frame the view is black. edgeX is the share of the frame's width that holds the picture: 0.5
// shows only the left eye of a side-by-side frame, stretched over the whole picture.
uniform sampler2D tex;
uniform float scaleX;
uniform float scaleY;
uniform float edgeX;
uniform float translateX;
uniform float translateY;
varying vec2 texCoord;

void main() {
    vec2 frame = vec2(texCoord.x * scaleX + translateX, texCoord.y * scaleY + translateY);
    if (frame.x < 0.0 || frame.x > 1.0 || frame.y < 0.0 || frame.y > 1.0) {
        gl_FragColor = vec4(0.0, 0.0, 0.0, 1.0);
    } else {
        gl_FragColor = texture2D(tex, vec2(frame.x * edgeX, frame.y));
    }
}
