// The English manual has the Croatian one's chapters and sections (same ids, same order), its
// tables with the same data, every formula typeset, and the same worked numbers.
await ui.menu('help');
await ui.waitFor(() => ui.eval('helpwin', `return location.pathname === '/help-en.html' &&
  document.readyState === 'complete' && document.querySelector('.katex') !== null;`));
const problems = await ui.eval('helpwin', `
  const problems = [];
  const parsed = async (page) => new DOMParser().parseFromString(await (await fetch(page)).text(), 'text/html');
  const croatian = await parsed('help.html');
  const english = await parsed('help-en.html');  // as written, before the formulas are typeset
  const outline = (doc) => Array.from(doc.querySelectorAll('.chapter, .section')).map((el) => el.id);
  const tocLinks = (doc) => Array.from(doc.querySelectorAll('#toc a')).map((a) => a.getAttribute('href'));
  const tableData = (doc) => Array.from(doc.querySelectorAll('main table')).map((t) =>
    Array.from(t.tBodies[0].rows).map((r) => Array.from(r.cells).map((c) => c.textContent.trim()))
      .filter((row) => row.every((cell) => /^[0-9./ΦYlnp()+\\-^ ]+$/.test(cell) || /^[A-Z][a-z]+$/.test(cell))));
  const numbers = (doc) => (doc.querySelector('main').textContent.match(/\\d+\\.\\d{3,}/g) || []).sort();
  const same = (what, a, b) => { if (JSON.stringify(a) !== JSON.stringify(b)) problems.push(what + ': ' + JSON.stringify(a) + ' vs ' + JSON.stringify(b)); };
  same('chapters and sections', outline(document), outline(croatian));
  same('contents links', tocLinks(document), tocLinks(croatian));
  same('equation boxes', document.querySelectorAll('.equation').length, croatian.querySelectorAll('.equation').length);
  same('tables', document.querySelectorAll('main table').length, croatian.querySelectorAll('main table').length);
  same('numeric table rows', tableData(document).map((t) => t.filter((r) => r.every((c) => /^[0-9.]+$/.test(c)))),
    tableData(croatian).map((t) => t.filter((r) => r.every((c) => /^[0-9.]+$/.test(c)))));
  same('worked numbers', numbers(english), numbers(croatian));
  if (document.querySelector('.katex-error')) problems.push('KaTeX error');
  for (const box of document.querySelectorAll('.equation')) {
    if (!box.querySelector('.katex-display')) problems.push('equation not typeset');
  }
  return problems;`);
if (problems.length) throw new Error(problems.join('\n'));
return 'ok';
