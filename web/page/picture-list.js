// The list's rows in album order and the moves the window's buttons make: each selected row
// is visited once, as the window visits them, so the page and the window order alike.
export class PictureRows {
  constructor() { this.rows = []; }

  get selected() { return this.rows.filter((row) => row.selected); }
  get totalPictures() { return this.rows.reduce((sum, row) => sum + row.pictures, 0); }

  Append(row) { this.rows.push(row); }

  Remove(rows) {
    const gone = new Set(rows);
    this.rows = this.rows.filter((row) => !gone.has(row));
  }

  Move_(from, to) {
    const [row] = this.rows.splice(from, 1);
    this.rows.splice(to, 0, row);
  }

  IndicesSelected_() { return this.rows.flatMap((row, i) => (row.selected ? [i] : [])); }

  // Topmost first, each to the top: they end in reverse order.
  MoveTop() {
    for (const row of this.selected) this.Move_(this.rows.indexOf(row), 0);
  }

  MoveUp() {
    for (const i of this.IndicesSelected_()) if (i > 0) this.Move_(i, i - 1);
  }

  MoveDown() {
    for (const i of this.IndicesSelected_().reverse()) if (i < this.rows.length - 1) this.Move_(i, i + 1);
  }

  // Topmost first, each to the bottom: they keep their order among themselves.
  MoveBottom() {
    for (const row of this.selected) this.Move_(this.rows.indexOf(row), this.rows.length - 1);
  }
}

// The fill text and the gauge's colour for so many pictures against the capacity.
export function FillStatus(totalPictures, capacity) {
  const four = (n) => String(n).padStart(4, "0");
  const text = `# of Pictures : ${four(totalPictures)}/${four(capacity)}`;
  let colour = "green";
  if (totalPictures > capacity) colour = "red";
  else if (totalPictures >= Math.trunc((capacity * 90) / 100)) colour = "orange";
  else if (totalPictures >= Math.trunc((capacity * 75) / 100)) colour = "yellow";
  return { text, colour };
}
