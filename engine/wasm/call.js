// The module's call(name, argumentsJson): the name and arguments are encoded as UTF-8 straight into
// the module's memory and the answer decoded from it, with the platform's TextEncoder/TextDecoder,
// instead of the character-by-character copies of the general string binding.
// Appended to the module's code (--post-js): _vodozorCallBuffer, _vodozorCall, stackAlloc and
// HEAPU8 are the module's own (HEAPU8 is replaced when the memory grows, so it is read after every
// call into the module).
const vodozorEncoder = new TextEncoder();
const vodozorDecoder = new TextDecoder('utf-8', { ignoreBOM: true });

Module['call'] = function call(name, argumentsJson) {
  name = String(name);
  argumentsJson = String(argumentsJson);
  // A UTF-16 code unit becomes at most three UTF-8 bytes.
  const room = 3 * (name.length + argumentsJson.length);
  const buffer = _vodozorCallBuffer(room);
  const nameSize = vodozorEncoder.encodeInto(name, HEAPU8.subarray(buffer, buffer + room)).written;
  const argumentsSize = vodozorEncoder.encodeInto(
    argumentsJson,
    HEAPU8.subarray(buffer + nameSize, buffer + room),
  ).written;
  const stack = stackSave();
  const sizeAddress = stackAlloc(4);
  const answer = _vodozorCall(nameSize, argumentsSize, sizeAddress);
  const answerSize = HEAPU32[sizeAddress >> 2];
  stackRestore(stack);
  return vodozorDecoder.decode(HEAPU8.subarray(answer, answer + answerSize));
};
