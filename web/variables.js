// Variables panel. (Minimal: scalars only.)
/** @param {any} ctx */
export function initVariables(ctx) {
  const body = ctx.el('variables-body');
  return {
    /** @param {any} snapshot @param {number} line */
    render(snapshot, line) {
      body.replaceChildren();
      for (const row of (snapshot && snapshot.rows) || []) {
        const tr = document.createElement('tr');
        const name = document.createElement('td');
        name.textContent = row.name;
        const value = document.createElement('td');
        value.className = 'value-cell';
        value.textContent = row.array ? `[${(row.dims || []).join('×')}]` : row.value;
        tr.append(name, value);
        body.appendChild(tr);
      }
    },
    reset() { body.replaceChildren(); ctx.el('condition-value').textContent = ''; },
    /** @param {number} line @param {string} value */
    updateCondition(line, value) { ctx.el('condition-value').textContent = value; },
  };
}
