// The pre-loaded input data as values, one per line: a final line end does not make an extra
// value, while an empty line inside is a value (the empty answer).

/**
 * @param {string} text
 * @returns {string[]}
 */
export function inputLines(text) {
  if (text === '') return [];
  const lines = text.replace(/\r\n?/g, '\n').split('\n');
  if (lines[lines.length - 1] === '') lines.pop();
  return lines;
}
