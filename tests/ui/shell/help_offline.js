// The manual typesets its formulas from the embedded typesetter (no network reaches the windows).
await ui.key('F1', 'main');
await ui.waitFor(async () => (await ui.windows()).some((w) => w.label === 'helpwin'));
await ui.waitFor(() => ui.eval('helpwin',
    "return document.querySelectorAll('.equation .katex').length > 0;"));
return await ui.eval('helpwin', "return document.querySelectorAll('.equation .katex-error').length;");
